/* The states after "A C" and "B C" merge, so reducing C to x or to y conflicts on D and on E,
   though no input lets both reductions go on. */
%token A B C D E
%%
s : A x D
  | B y D
  | A y E
  | B x E
  ;
x : C ;
y : C ;
%%
