program odd;
begin
  writeln(1
end.
