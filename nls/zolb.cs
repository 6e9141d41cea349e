# Czech, UTF-8
0.0:Nahrazuje znaky
0.1:Použití:
1.0:Příliš málo argumentů
1.1:Příliš mnoho argumentů
1.2:Chyba při čtení
1.3:Chyba při zápisu
1.4:Vstupní soubor je zároveň výstupním souborem
2.0:soubor
