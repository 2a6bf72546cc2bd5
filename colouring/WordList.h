// An ordered list of words that reports every change, with changes held back between
// BeginUpdate and EndUpdate.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TWordList {
 public:
  void Add(std::string_view Word);
  void Clear();
  // Replaces the whole content (clear, then add each word) as one change.
  void Assign(std::span<const std::string_view> Words);
  void BeginUpdate() { ++UpdateCount; }
  void EndUpdate();

  size_t Count() const { return Items.size(); }
  const std::string& operator[](size_t Index) const { return Items[Index]; }
  const std::vector<std::string>& Strings() const { return Items; }

  // Called after each change (or once at the end of an update that changed something).
  std::function<void()> OnChange;

 private:
  void Changed();

  std::vector<std::string> Items;
  int UpdateCount = 0;
  bool ChangePending = false;
};
