%{
(* Compiles with the generator, fails with fpc: a wrong declaration in this block, a wrong
   action, a wrong type in the generated template, and a wrong statement in the tail. *)
program faults;

uses SysUtils, LexLib, YaccLib;

var Total : NoSuchType;
%}

%token <NoSuchValue> NUM

%%

input : NUM            { WriteLn(NoSuchName); }
      ;

%%

{$I faultslex.pas}

begin
  NoSuchProcedure;
  yyparse;
end.
