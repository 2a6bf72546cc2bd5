%token <Integer> NUM
%type <Integer> expr
%%
expr : NUM         { $$ := $1; }
     | expr '+' NUM { $$ := $1 + $5; }
     | '(' expr     { $$ := 
