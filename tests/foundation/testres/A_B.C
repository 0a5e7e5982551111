pierwsza
Za¿ó³æ gêœl¹trzecia

ostatnia
