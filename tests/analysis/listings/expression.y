/* An expression grammar without precedence: four shift/reduce conflicts. */
%token NUM
%%
exp : exp '+' exp
    | exp '*' exp
    | '(' exp ')'
    | NUM
    ;
%%
