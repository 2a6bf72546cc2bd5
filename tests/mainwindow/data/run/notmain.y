%{
(* A grammar whose unit is no program: it has no main block. *)
%}

%token NUM

%%

input : NUM ;

%%
