%token NUM
%{
unit x;
