%token NUM
%%
s : NUM + ;
