/* A rule with an error: the listing holds the generator's messages and no states. */
%token ID
%%
s : ID '''' ID ;
%%
