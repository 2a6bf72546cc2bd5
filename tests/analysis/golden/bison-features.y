/* What a bison grammar with C actions can hold: %union and %code bodies, aliases, named
   references, %empty, typed mid-rule actions, declarations between the rules, and actions
   whose braces hide in strings, character literals and comments of both kinds. */
%{
#include <stdio.h>
static int depth;  /* "}" in a comment */
%}

%code requires {
  typedef struct { int first, last; } span;
}

%union {
  int number;
  char *text;
}

%define api.pure full
%define parse.error verbose
%expect 0

%token <number> NUMBER "number"
%token <text> NAME _("name")
%token PLUS "+" MINUS "-"
%token END 0 "end of file"
%nterm <number> sum
%left "+" "-"
%precedence NEG

%destructor { free ($$); } <text>

%%

input:
  %empty
| input line
;

line:
  sum[value] '\n'     { printf ("%d\n", $value); }
| NAME '=' sum        {
                        if ($3 > 0) {
                          printf ("} %s\n", $1);   // a "}" in a string
                        }
                        char c = '}';  /* and in a character literal: '{' */
                      }
;

%token STRAY;

sum:
  NUMBER
| sum "+" sum         { $$ = $1 + $3; }
| sum "-" sum         { $$ = $1 - $5; }
| "-" sum %prec NEG   { $$ = -$2; }
| <number>{ $$ = depth; } sum { $$ = $1 + $2; }
| missing
;

%%

int main (void) { return yyparse (); }
