x%token NUM
%%
expr : NUM ;
