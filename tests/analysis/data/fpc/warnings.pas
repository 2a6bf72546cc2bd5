program warnings;
var x: integer;
    s: string;
function f(a: integer): integer;
begin
end;
begin
  s := s;
end.
