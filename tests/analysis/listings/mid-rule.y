/* An action in the middle of a rule, before a token a shorter alternative shifts at once: a
   shift/reduce conflict between running the action and shifting B. */
%token A B C
%%
s : A { writeln('after A'); } B C
  | A B
  ;
%%
