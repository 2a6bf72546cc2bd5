%{
program crlf; (*@g1*)
uses LexLib, YaccLib;
%}
%%
x : { WriteLn(1); (*@a1*)
      WriteLn(2); (*@a2*) }
  ;
%%
function yylex : Integer; begin yylex := 0; end;
begin yyparse; (*@t1*)
end.