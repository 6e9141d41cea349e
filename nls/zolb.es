# Spanish, UTF-8
0.0:Sustituye caracteres
0.1:Uso:
1.0:Faltan argumentos
1.1:Demasiados argumentos
1.2:Error de lectura
1.3:Error de escritura
1.4:El archivo de entrada es también el de salida
2.0:archivo
