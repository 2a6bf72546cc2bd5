/* Rule numbering: mid-rule actions, %prec with and without an action after it, empty
   alternatives, the old "= statement;" action, a left side in two groups, rules without ";",
   "|" after ";", comments and literals between the symbols. */
%token NUM ID
%left '+' '-'
%right UMINUS
%start top
%%
top : list
    ;
list : /* empty */
     | list line
     ;
line : expr '\n' { writeln($1); }
     | ID { x := 1; } '=' expr '\n' { y := $4; }
     | error '\n'
     ;
expr : expr '+' expr { $$ := $1 + $3; }
     | expr /* minus */ '-' expr
     | '-' expr { a := 1; } %prec UMINUS { $$ := -$2; }
     | '-' NUM %prec UMINUS
     | NUM = writeln(1);
     | { b := 2; } { c := 3; } ID
     |
     ;
list : list ';'
     ; | ID ID
item : NUM
     | item NUM
empty :
      { d := 4; }
