// The reader of the generator's listing, and what is made of a listing that reads: the ways to
// each state and the conflicts' explanations (with small bounds, so that one run stays quick).
#include "Conflicts.h"
#include "FuzzSupport.h"
#include "Listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TListingResult Result = ParseListing(InputText(Data, Size));
  if (!Result.Ok()) return 0;
  const TListing& Listing = Result.Listing;
  FUZZ_CHECK(Listing.States.size() <= static_cast<size_t>(kMaxListingStates) + 1);
  const TShortestPaths Paths(Listing);
  for (size_t State = 0; State < Listing.States.size(); ++State) {
    const int Distance = Paths.Distance(static_cast<int>(State));
    FUZZ_CHECK(Distance == -1 ||
               static_cast<size_t>(Distance) == Paths.Path(static_cast<int>(State)).size());
  }
  for (size_t Rule = 0; Rule < Listing.Rules.size(); ++Rule)
    ShownRuleText(Listing, static_cast<int>(Rule));
  ExplainConflicts(Listing, TExampleBounds{500, 5000});
  return 0;
}
