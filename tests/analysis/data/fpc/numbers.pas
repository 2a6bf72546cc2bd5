program numbers;
var
  x: integer;
begin
  x := 'a';
  z := 1;
end.
