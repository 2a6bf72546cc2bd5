%{
(* A program that misbehaves on request: its first input line names what it does. It has a
   scanner of its own, so it needs no Lex page. *)
program behave;

uses SysUtils, BaseUnix, YaccLib;
%}

%token DUMMY

%%

start : /* empty */ ;

%%

function yylex : Integer;
begin
  yylex := 0;
end;

var
  Mode, Line : String;
  Count : LongInt;

begin
  ReadLn(Mode);
  if Mode = 'loop' then
  begin
    WriteLn('looping now');
    WriteLn(ErrOutput, 'looping on standard error too');
    while True do ;
  end;
  if Mode = 'read' then
  begin
    Count := 0;
    while not Eof do
    begin
      ReadLn(Line);
      Inc(Count);
    end;
    WriteLn(Count, ' lines read');
  end;
  if Mode = 'flood' then
    for Count := 1 to 100000 do
      WriteLn('flood of output, sixty-two bytes a line, newline included..');
  if Mode = 'endless flood' then
    while True do
      WriteLn('flood of output without end');
  if Mode = 'stderr' then
  begin
    WriteLn(ErrOutput, 'to standard error');
    Halt(3);
  end;
  if Mode = 'divide' then
  begin
    Count := 0;
    WriteLn(10 div Count);
  end;
  if Mode = 'abort' then
    FpKill(FpGetPid, SIGABRT);
  if yyparse <> 0 then Halt(1);
end.
