/* Precedence settles every conflict; one rule cannot be reached and is never reduced.
   Literals of several forms, a rule that starts with a token in its closure, and a
   rule with an action in its middle. */
%token NUM
%left '+'
%left '*'
%%
exp : exp '+' exp
    | exp '*' exp
    | '-' exp %prec '*'
    | '\'' exp "x"
    | NUM
    | unused
    | '[' { writeln('open'); } exp ']'
    ;
unused : unused2 ;
unused2 : NUM NUM ;
never : NUM ;
%%
