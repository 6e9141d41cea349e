# Polish, UTF-8
0.0:Zamienia znaki
0.1:Składnia:
1.0:Za mało argumentów
1.1:Za dużo argumentów
1.2:Błąd odczytu
1.3:Błąd zapisu
1.4:Plik wejściowy jest zarazem plikiem wyjściowym
2.0:plik
