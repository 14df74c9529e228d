#ifndef TALLIX_COMPONENT_PLAIN_PLAIN_LISTING_H_
#define TALLIX_COMPONENT_PLAIN_PLAIN_LISTING_H_

#include <string>

#include "component/plain/plain_program.h"

namespace tallix::detail {

// Returns what `program` holds, an instruction a line, for tests and for
// reading what the compiler emits. Operands read as: a constant's value,
// a name, rN a register, [rN] the register the operation before wrote read
// at hand, "overflow" a number beyond the Real range; "-" before an
// operand negates it. "+N " before an instruction: N units of work counted
// before it runs; after a kOperate, "counted": its own unit is among them,
// "ends": it ends a flat reduction (the message hook runs). A last line
// "constant V" gives the value of a program that computes nothing.
//   "A+B*C" -> "r0 = B*C\nr0 = A+[r0] ends\nvalue r0\n"
//   "1+2*3" -> "+2 messages\nvalue 7\nconstant 7\n"
std::string PlainListing(const PlainProgram& program);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_PLAIN_LISTING_H_
