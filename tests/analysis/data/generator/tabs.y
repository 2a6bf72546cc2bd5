/* A grammar whose error sits on line 12, in a line indented by tabs. */
%token NUM
%left '+'
%%

input	: /* empty */
	| input line
	;

line	: expr ';'
	;
	expr	: expr + NUM
	| NUM
	;
