
(* lexical analyzer template (TP Lex V3.0), V1.0 3-2-91 AG *)

(* global definitions: *)
  (* indented definition line @d1 *)
var words : Integer; (*@d2*)
const STR = 2;

function yylex : Integer;

procedure yyaction ( yyruleno : Integer );
  (* local definitions: *)
  var local : Integer; (*@d3*)
  local2 : Integer; (*@d4*)
begin
  (* actions: *)
  case yyruleno of
  1:
         begin
           words := words + 1; (*@r1*)
         end; (*@r2*)
  2,
  3:
         WriteLn('word'); (*@r3*)
  4:
        	begin WriteLn('x'); (*@r4*)

           (*@r5*)
         end;
  5:
         ;
  6:
         ;
  7:
         WriteLn('blank') (*@r6*)
  8:
         ;
  end;
end(*yyaction*);

(* DFA table: *)

type YYTRec = record
                cc : set of Char;
                s  : Integer;
              end;

const

yynmarks   = 18;
yynmatches = 18;
yyntrans   = 38;
yynstates  = 16;

yyk : array [1..yynmarks] of Integer = (
  { 0: }
  { 1: }
  { 2: }
  { 3: }
  { 4: }
  1,
  8,
  { 5: }
  2,
  8,
  { 6: }
  3,
  8,
  { 7: }
  8,
  { 8: }
  6,
  { 9: }
  7,
  8,
  { 10: }
  8,
  { 11: }
  2,
  4,
  8,
  { 12: }
  1,
  { 13: }
  2,
  { 14: }
  3,
  { 15: }
  5
);

yym : array [1..yynmatches] of Integer = (
{ 0: }
{ 1: }
{ 2: }
{ 3: }
{ 4: }
  1,
  8,
{ 5: }
  2,
  8,
{ 6: }
  3,
  8,
{ 7: }
  8,
{ 8: }
  6,
{ 9: }
  7,
  8,
{ 10: }
  8,
{ 11: }
  2,
  4,
  8,
{ 12: }
  1,
{ 13: }
  2,
{ 14: }
  3,
{ 15: }
  5
);

yyt : array [1..yyntrans] of YYTrec = (
{ 0: }
  ( cc: [ #1..#9,#11..#31,'!'..'$','&'..'/',':'..'@',
            '['..'`','{'..#255 ]; s: 10),
  ( cc: [ #10 ]; s: 8),
  ( cc: [ ' ' ]; s: 9),
  ( cc: [ '%' ]; s: 7),
  ( cc: [ '0'..'9' ]; s: 4),
  ( cc: [ 'A'..'Z' ]; s: 6),
  ( cc: [ 'a'..'z' ]; s: 5),
{ 1: }
  ( cc: [ #1..#9,#11..#31,'!'..'$','&'..'/',':'..'@',
            '['..'`','{'..#255 ]; s: 10),
  ( cc: [ #10 ]; s: 8),
  ( cc: [ ' ' ]; s: 9),
  ( cc: [ '%' ]; s: 7),
  ( cc: [ '0'..'9' ]; s: 4),
  ( cc: [ 'A'..'Z' ]; s: 6),
  ( cc: [ 'a'..'z' ]; s: 5),
{ 2: }
  ( cc: [ #1..#9,#11..#31,'!'..'$','&'..'/',':'..'@',
            '['..'`','{'..#255 ]; s: 10),
  ( cc: [ #10 ]; s: 8),
  ( cc: [ ' ' ]; s: 9),
  ( cc: [ '%' ]; s: 7),
  ( cc: [ '0'..'9' ]; s: 4),
  ( cc: [ 'A'..'Z' ]; s: 6),
  ( cc: [ 'a'..'w','y','z' ]; s: 5),
  ( cc: [ 'x' ]; s: 11),
{ 3: }
  ( cc: [ #1..#9,#11..#31,'!'..'$','&'..'/',':'..'@',
            '['..'`','{'..#255 ]; s: 10),
  ( cc: [ #10 ]; s: 8),
  ( cc: [ ' ' ]; s: 9),
  ( cc: [ '%' ]; s: 7),
  ( cc: [ '0'..'9' ]; s: 4),
  ( cc: [ 'A'..'Z' ]; s: 6),
  ( cc: [ 'a'..'w','y','z' ]; s: 5),
  ( cc: [ 'x' ]; s: 11),
{ 4: }
  ( cc: [ '0'..'9' ]; s: 12),
{ 5: }
  ( cc: [ 'a'..'z' ]; s: 13),
{ 6: }
  ( cc: [ 'A'..'Z' ]; s: 14),
{ 7: }
  ( cc: [ '%' ]; s: 15),
{ 8: }
{ 9: }
{ 10: }
{ 11: }
  ( cc: [ 'a'..'z' ]; s: 13),
{ 12: }
  ( cc: [ '0'..'9' ]; s: 12),
{ 13: }
  ( cc: [ 'a'..'z' ]; s: 13),
{ 14: }
  ( cc: [ 'A'..'Z' ]; s: 14)
{ 15: }
);

yykl : array [0..yynstates-1] of Integer = (
{ 0: } 1,
{ 1: } 1,
{ 2: } 1,
{ 3: } 1,
{ 4: } 1,
{ 5: } 3,
{ 6: } 5,
{ 7: } 7,
{ 8: } 8,
{ 9: } 9,
{ 10: } 11,
{ 11: } 12,
{ 12: } 15,
{ 13: } 16,
{ 14: } 17,
{ 15: } 18
);

yykh : array [0..yynstates-1] of Integer = (
{ 0: } 0,
{ 1: } 0,
{ 2: } 0,
{ 3: } 0,
{ 4: } 2,
{ 5: } 4,
{ 6: } 6,
{ 7: } 7,
{ 8: } 8,
{ 9: } 10,
{ 10: } 11,
{ 11: } 14,
{ 12: } 15,
{ 13: } 16,
{ 14: } 17,
{ 15: } 18
);

yyml : array [0..yynstates-1] of Integer = (
{ 0: } 1,
{ 1: } 1,
{ 2: } 1,
{ 3: } 1,
{ 4: } 1,
{ 5: } 3,
{ 6: } 5,
{ 7: } 7,
{ 8: } 8,
{ 9: } 9,
{ 10: } 11,
{ 11: } 12,
{ 12: } 15,
{ 13: } 16,
{ 14: } 17,
{ 15: } 18
);

yymh : array [0..yynstates-1] of Integer = (
{ 0: } 0,
{ 1: } 0,
{ 2: } 0,
{ 3: } 0,
{ 4: } 2,
{ 5: } 4,
{ 6: } 6,
{ 7: } 7,
{ 8: } 8,
{ 9: } 10,
{ 10: } 11,
{ 11: } 14,
{ 12: } 15,
{ 13: } 16,
{ 14: } 17,
{ 15: } 18
);

yytl : array [0..yynstates-1] of Integer = (
{ 0: } 1,
{ 1: } 8,
{ 2: } 15,
{ 3: } 23,
{ 4: } 31,
{ 5: } 32,
{ 6: } 33,
{ 7: } 34,
{ 8: } 35,
{ 9: } 35,
{ 10: } 35,
{ 11: } 35,
{ 12: } 36,
{ 13: } 37,
{ 14: } 38,
{ 15: } 39
);

yyth : array [0..yynstates-1] of Integer = (
{ 0: } 7,
{ 1: } 14,
{ 2: } 22,
{ 3: } 30,
{ 4: } 31,
{ 5: } 32,
{ 6: } 33,
{ 7: } 34,
{ 8: } 34,
{ 9: } 34,
{ 10: } 34,
{ 11: } 35,
{ 12: } 36,
{ 13: } 37,
{ 14: } 38,
{ 15: } 38
);


var yyn : Integer;

label start, scan, action;

begin

start:

  (* initialize: *)

  yynew;

scan:

  (* mark positions and matches: *)

  for yyn := yykl[yystate] to     yykh[yystate] do yymark(yyk[yyn]);
  for yyn := yymh[yystate] downto yyml[yystate] do yymatch(yym[yyn]);

  if yytl[yystate]>yyth[yystate] then goto action; (* dead state *)

  (* get next character: *)

  yyscan;

  (* determine action: *)

  yyn := yytl[yystate];
  while (yyn<=yyth[yystate]) and not (yyactchar in yyt[yyn].cc) do inc(yyn);
  if yyn>yyth[yystate] then goto action;
    (* no transition on yyactchar in this state *)

  (* switch to new state: *)

  yystate := yyt[yyn].s;

  goto scan;

action:

  (* execute action: *)

  if yyfind(yyrule) then
    begin
      yyaction(yyrule);
      if yyreject then goto action;
    end
  else if not yydefault and yywrap() then
    begin
      yyclear;
      return(0);
    end;

  if not yydone then goto start;

  yylex := yyretval;

end(*yylex*);


  procedure tail; (*@t1*)
  begin
  end;
