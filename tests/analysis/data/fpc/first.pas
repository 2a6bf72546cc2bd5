programm first;
begin
end.
