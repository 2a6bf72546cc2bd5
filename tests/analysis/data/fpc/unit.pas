program unitmissing;
uses nosuchunit;
begin
end.
