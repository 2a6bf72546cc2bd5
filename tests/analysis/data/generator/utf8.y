%token NUM
%%
s : /* éé */ NUM + ;
