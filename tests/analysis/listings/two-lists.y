/* Two list rules that both start with ID: reduce/reduce conflicts on $end and ','. */
%token ID
%%
decl : names
     | ids
     ;
names : ID
      | names ',' ID
      ;
ids : ID
    | ids ',' ID
    ;
%%
