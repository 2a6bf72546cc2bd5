%{
(* The dangling else, with a scanner of its own: i, c, t, e and o are the words. *)
program dangling;

uses YaccLib;
%}

%token IF_ COND THEN_ ELSE_ OTHER

%%

stmt : IF_ COND THEN_ stmt
     | IF_ COND THEN_ stmt ELSE_ stmt
     | OTHER
     ;

%%

function yylex : Integer;
var C : Char;
begin
  repeat
    if Eof(Input) then
    begin
      yylex := 0;
      Exit;
    end;
    Read(Input, C);
  until not (C in [' ', #9, #10, #13]);
  case C of
    'i': yylex := IF_;
    'c': yylex := COND;
    't': yylex := THEN_;
    'e': yylex := ELSE_;
    'o': yylex := OTHER;
  else
    yylex := Ord(C);
  end;
end;

begin
  yyparse;
end.
