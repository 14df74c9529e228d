// The host from the README: one variable, errors to stderr, the value out.
#include <tallix/tallix.h>

#include <iostream>

int main() {
  tallix::TTallix calc(nullptr);
  calc.Expression = "A*2+1";
  calc.OnGetVariable = [](std::string name, tallix::Real& value, bool& accepted) {
    accepted = name == "A";
    if (accepted) value = tallix::RealFromDouble(100);
  };
  calc.OnError = [](int number, std::string text) { std::cerr << number << ": " << text << '\n'; };
  calc.Calculate();
  std::cout << tallix::FormatNumber(calc.Value(), 12, '.') << '\n';
}
