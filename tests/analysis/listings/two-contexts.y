/* One shift/reduce conflict on T, reached in two contexts: after six W's the reduction goes on
   with T at once; after B C it goes on only once the parser has popped back to the start. The
   second gives the shorter example. */
%token A B C T W
%%
top : W W W W W W x T
    | v T
    ;
x : e | g ;
v : B C e | B C g ;
e : A ;
g : A T ;
%%
