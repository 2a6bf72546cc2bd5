%token NUM
%%
s : a | b ;
a : NUM ;
b : NUM ;
c : NUM ;
