%token NUM
%left '+'
%%
expr : expr '+' expr
     | NUM
     ;
