(* Pascal actions: the yacc scanner knows no paren-star comments *)
%token <Integer> NUMBER
%%
stmt : IF expr THEN stmt   { $$ := If_($2, $4); writeln('then'''); }
     | BEGIN list END      { $$ := $2 }
     ;
%%
procedure yyerror(msg : string); begin writeln(msg) end;
last line without break, after a lone CRx := 1.0e-3;