/* Calculator grammar: bison style,
   with C actions. */
%{
#include <stdio.h>
int yylex(void);   // the scanner
%}

%union { double val; char *name; }
%token <val> NUM
%token <name> ID
%left '+' '-'
%left	'*' '/'
%type <val> expr

%%

input : /* empty */
      | input line
      ;

line : '\n'
     | expr '\n'   { printf("%.10g\n", $1); }
     | error '\n'  { yyerrok; }
     ;

expr : NUM                  { $$ = $1; }
     | expr '+' expr        { $$ = $1 + $3; }
     | expr '-' expr        { $$ = $1 - $3; }
     | '(' expr ')'         { $$ = $<val>2; }
     | expr '<' expr        { $$ = $1 < $3; }
     | ID                   { $$ = lookup($1) /* may
                                 fail */ ; }
     ;

%%
int main(void) { return yyparse() ? 1 : 0; }   /* begin END return start */
char *s = "a \"quoted\" \\ string";  char c = '\'';  $ 12$$3 $x
