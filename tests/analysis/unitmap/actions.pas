
(* Yacc parser template (TP Yacc V3.0), V1.2 6-17-91 AG *)

(* global definitions: *)
 program actions; (*@g1*)
uses SysUtils, LexLib, YaccLib;
var count : Integer;   (*@g2*) const NUM = 257;
const ID = 258;

  procedure second; (*@g3*)
  begin
  end;

type YYSType = record case Integer of
                 1 : ( yyInteger : Integer );
               end(*YYSType*);

var yylval : YYSType;

function yylex : Integer; forward;

function yyparse : Integer;

var yystate, yysp, yyn : Integer;
    yys : array [1..yymaxdepth] of Integer;
    yyv : array [1..yymaxdepth] of YYSType;
    yyval : YYSType;

procedure yyaction ( yyruleno : Integer );
  (* local definitions: *)

  var loc : Integer; (*@l1*)
begin
  (* actions: *)
  case yyruleno of
   1 : begin
       end;
   2 : begin
         inc(count); (*@a1*)
         WriteLn('item ', count); (*@a2*) 
       end;
   3 : begin
         WriteLn(yyv[yysp-0].yyInteger); (*@a3*) 
       end;
   4 : begin
         
         WriteLn('id'); (*@a4*)
         
         WriteLn('done'); (*@a5*)
         
       end;
   5 : begin
         WriteLn('mid'); (*@a6*) 
       end;
   6 : begin
         WriteLn('after'); (*@a7*) 
       end;
   7 : begin
         WriteLn('brace }'); (*@a8*) 
       end;
   8 : begin
         (*@a9*) 
       end;
   9 : begin
         a; (*@?q1*)
         b; (*@?q2*)
       end;
  10 : begin
       end;
  11 : begin
         yyval := yyv[yysp-3];
       end;
  12 : begin
         WriteLn('empty') (*@a10*) 
       end;
  13 : begin
         yyval := yyv[yysp-0];
       end;
  14 : begin
         yyval.yyInteger := yyv[yysp-2].yyInteger + yyv[yysp-0].yyInteger; (*@a11*) 
       end;
  15 : begin
         yyval.yyInteger := yyv[yysp-0].yyInteger;
         (*@a12*) 
       end;
  16 : begin
         yyval.yyInteger := yyv[yysp-0].yyInteger; 
       end;
  end;
end(*yyaction*);

(* parse table: *)

type YYARec = record
                sym, act : Integer;
              end;
     YYRRec = record
                len, sym : Integer;
              end;

const

yynacts   = 39;
yyngotos  = 10;
yynstates = 21;
yynrules  = 16;

yya : array [1..yynacts] of YYARec = (
{ 0: }
{ 1: }
  ( sym: 0; act: 0 ),
  ( sym: 40; act: 4 ),
  ( sym: 123; act: 5 ),
  ( sym: 256; act: 6 ),
  ( sym: 257; act: 7 ),
  ( sym: 258; act: 8 ),
{ 2: }
{ 3: }
  ( sym: 43; act: 9 ),
  ( sym: 0; act: -3 ),
  ( sym: 40; act: -3 ),
  ( sym: 41; act: -3 ),
  ( sym: 123; act: -3 ),
  ( sym: 256; act: -3 ),
  ( sym: 257; act: -3 ),
  ( sym: 258; act: -3 ),
{ 4: }
{ 5: }
  ( sym: 258; act: 11 ),
{ 6: }
{ 7: }
  ( sym: 257; act: -9 ),
  ( sym: 0; act: -15 ),
  ( sym: 40; act: -15 ),
  ( sym: 41; act: -15 ),
  ( sym: 43; act: -15 ),
  ( sym: 123; act: -15 ),
  ( sym: 256; act: -15 ),
  ( sym: 258; act: -15 ),
{ 8: }
  ( sym: 258; act: 13 ),
  ( sym: 0; act: -4 ),
  ( sym: 40; act: -4 ),
  ( sym: 41; act: -4 ),
  ( sym: 123; act: -4 ),
  ( sym: 256; act: -4 ),
  ( sym: 257; act: -4 ),
{ 9: }
  ( sym: 257; act: 15 ),
{ 10: }
{ 11: }
  ( sym: 125; act: 17 ),
{ 12: }
{ 13: }
{ 14: }
{ 15: }
{ 16: }
  ( sym: 40; act: 4 ),
  ( sym: 41; act: 19 ),
  ( sym: 123; act: 5 ),
  ( sym: 256; act: 6 ),
  ( sym: 257; act: 7 ),
  ( sym: 258; act: 8 ),
{ 17: }
{ 18: }
  ( sym: 257; act: 20 )
{ 19: }
{ 20: }
);

yyg : array [1..yyngotos] of YYARec = (
{ 0: }
  ( sym: -3; act: 1 ),
{ 1: }
  ( sym: -4; act: 2 ),
  ( sym: -2; act: 3 ),
{ 2: }
{ 3: }
{ 4: }
  ( sym: -5; act: 10 ),
{ 5: }
{ 6: }
{ 7: }
  ( sym: -6; act: 12 ),
{ 8: }
{ 9: }
  ( sym: -2; act: 14 ),
{ 10: }
  ( sym: -3; act: 16 ),
{ 11: }
{ 12: }
  ( sym: -7; act: 18 ),
{ 13: }
{ 14: }
{ 15: }
{ 16: }
  ( sym: -4; act: 2 ),
  ( sym: -2; act: 3 )
{ 17: }
{ 18: }
{ 19: }
{ 20: }
);

yyd : array [0..yynstates-1] of Integer = (
{ 0: } -1,
{ 1: } 0,
{ 2: } -2,
{ 3: } 0,
{ 4: } -5,
{ 5: } 0,
{ 6: } -13,
{ 7: } 0,
{ 8: } 0,
{ 9: } 0,
{ 10: } -1,
{ 11: } 0,
{ 12: } -10,
{ 13: } -8,
{ 14: } -14,
{ 15: } -15,
{ 16: } 0,
{ 17: } -7,
{ 18: } 0,
{ 19: } -6,
{ 20: } -11
);

yyal : array [0..yynstates-1] of Integer = (
{ 0: } 1,
{ 1: } 1,
{ 2: } 7,
{ 3: } 7,
{ 4: } 15,
{ 5: } 15,
{ 6: } 16,
{ 7: } 16,
{ 8: } 24,
{ 9: } 31,
{ 10: } 32,
{ 11: } 32,
{ 12: } 33,
{ 13: } 33,
{ 14: } 33,
{ 15: } 33,
{ 16: } 33,
{ 17: } 39,
{ 18: } 39,
{ 19: } 40,
{ 20: } 40
);

yyah : array [0..yynstates-1] of Integer = (
{ 0: } 0,
{ 1: } 6,
{ 2: } 6,
{ 3: } 14,
{ 4: } 14,
{ 5: } 15,
{ 6: } 15,
{ 7: } 23,
{ 8: } 30,
{ 9: } 31,
{ 10: } 31,
{ 11: } 32,
{ 12: } 32,
{ 13: } 32,
{ 14: } 32,
{ 15: } 32,
{ 16: } 38,
{ 17: } 38,
{ 18: } 39,
{ 19: } 39,
{ 20: } 39
);

yygl : array [0..yynstates-1] of Integer = (
{ 0: } 1,
{ 1: } 2,
{ 2: } 4,
{ 3: } 4,
{ 4: } 4,
{ 5: } 5,
{ 6: } 5,
{ 7: } 5,
{ 8: } 6,
{ 9: } 6,
{ 10: } 7,
{ 11: } 8,
{ 12: } 8,
{ 13: } 9,
{ 14: } 9,
{ 15: } 9,
{ 16: } 9,
{ 17: } 11,
{ 18: } 11,
{ 19: } 11,
{ 20: } 11
);

yygh : array [0..yynstates-1] of Integer = (
{ 0: } 1,
{ 1: } 3,
{ 2: } 3,
{ 3: } 3,
{ 4: } 4,
{ 5: } 4,
{ 6: } 4,
{ 7: } 5,
{ 8: } 5,
{ 9: } 6,
{ 10: } 7,
{ 11: } 7,
{ 12: } 8,
{ 13: } 8,
{ 14: } 8,
{ 15: } 8,
{ 16: } 10,
{ 17: } 10,
{ 18: } 10,
{ 19: } 10,
{ 20: } 10
);

yyr : array [1..yynrules] of YYRRec = (
{ 1: } ( len: 0; sym: -3 ),
{ 2: } ( len: 2; sym: -3 ),
{ 3: } ( len: 1; sym: -4 ),
{ 4: } ( len: 1; sym: -4 ),
{ 5: } ( len: 0; sym: -5 ),
{ 6: } ( len: 4; sym: -4 ),
{ 7: } ( len: 3; sym: -4 ),
{ 8: } ( len: 2; sym: -4 ),
{ 9: } ( len: 0; sym: -6 ),
{ 10: } ( len: 0; sym: -7 ),
{ 11: } ( len: 4; sym: -4 ),
{ 12: } ( len: 0; sym: -4 ),
{ 13: } ( len: 1; sym: -4 ),
{ 14: } ( len: 3; sym: -2 ),
{ 15: } ( len: 1; sym: -2 ),
{ 16: } ( len: 1; sym: -2 )
);


const _error = 256; (* error token *)

function yyact(state, sym : Integer; var act : Integer) : Boolean;
  (* search action table *)
  var k : Integer;
  begin
    k := yyal[state];
    while (k<=yyah[state]) and (yya[k].sym<>sym) do inc(k);
    if k>yyah[state] then
      yyact := false
    else
      begin
        act := yya[k].act;
        yyact := true;
      end;
  end(*yyact*);

function yygoto(state, sym : Integer; var nstate : Integer) : Boolean;
  (* search goto table *)
  var k : Integer;
  begin
    k := yygl[state];
    while (k<=yygh[state]) and (yyg[k].sym<>sym) do inc(k);
    if k>yygh[state] then
      yygoto := false
    else
      begin
        nstate := yyg[k].act;
        yygoto := true;
      end;
  end(*yygoto*);

label parse, next, error, errlab, shift, reduce, accept, abort;

begin(*yyparse*)

  (* initialize: *)

  yystate := 0; yychar := -1; yynerrs := 0; yyerrflag := 0; yysp := 0;

{$ifdef yydebug}
  yydebug := true;
{$else}
  yydebug := false;
{$endif}

parse:

  (* push state and value: *)

  inc(yysp);
  if yysp>yymaxdepth then
    begin
      yyerror('yyparse stack overflow');
      goto abort;
    end;
  yys[yysp] := yystate; yyv[yysp] := yyval;

next:

  if (yyd[yystate]=0) and (yychar=-1) then
    (* get next symbol *)
    begin
      yychar := yylex; if yychar<0 then yychar := 0;
    end;

  if yydebug then writeln('state ', yystate, ', char ', yychar);

  (* determine parse action: *)

  yyn := yyd[yystate];
  if yyn<>0 then goto reduce; (* simple state *)

  (* no default action; search parse table *)

  if not yyact(yystate, yychar, yyn) then goto error
  else if yyn>0 then                      goto shift
  else if yyn<0 then                      goto reduce
  else                                    goto accept;

error:

  (* error; start error recovery: *)

  if yyerrflag=0 then yyerror('syntax error');

errlab:

  if yyerrflag=0 then inc(yynerrs);     (* new error *)

  if yyerrflag<=2 then                  (* incomplete recovery; try again *)
    begin
      yyerrflag := 3;
      (* uncover a state with shift action on error token *)
      while (yysp>0) and not ( yyact(yys[yysp], _error, yyn) and
                               (yyn>0) ) do
        begin
          if yydebug then
            if yysp>1 then
              writeln('error recovery pops state ', yys[yysp], ', uncovers ',
                      yys[yysp-1])
            else
              writeln('error recovery fails ... abort');
          dec(yysp);
        end;
      if yysp=0 then goto abort; (* parser has fallen from stack; abort *)
      yystate := yyn;            (* simulate shift on error *)
      goto parse;
    end
  else                                  (* no shift yet; discard symbol *)
    begin
      if yydebug then writeln('error recovery discards char ', yychar);
      if yychar=0 then goto abort; (* end of input; abort *)
      yychar := -1; goto next;     (* clear lookahead char and try again *)
    end;

shift:

  (* go to new state, clear lookahead character: *)

  yystate := yyn; yychar := -1; yyval := yylval;
  if yyerrflag>0 then dec(yyerrflag);

  goto parse;

reduce:

  (* execute action, pop rule from stack, and go to next state: *)

  if yydebug then writeln('reduce ', -yyn);

  yyflag := yyfnone; yyaction(-yyn);
  dec(yysp, yyr[-yyn].len);
  if yygoto(yys[yysp], yyr[-yyn].sym, yyn) then yystate := yyn;

  (* handle action calls to yyaccept, yyabort and yyerror: *)

  case yyflag of
    yyfaccept : goto accept;
    yyfabort  : goto abort;
    yyferror  : goto errlab;
  end;

  goto parse;

accept:

  yyparse := 0; exit;

abort:

  yyparse := 1; exit;

end(*yyparse*);

(*@t1*)
function yylex : Integer;
begin
  yylex := 0; (*@t2*)
end;

begin
  yyparse; (*@t3*)
end.