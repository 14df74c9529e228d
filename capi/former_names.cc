// The C interface's former names, kept for one version: each calls the
// function that replaced it.
#include "tallix/tallix_c.h"

extern "C" {

void tallix_destroy(tallix_calculator* calc) { tallix_free(calc); }

int tallix_failed(const tallix_calculator* calc) { return tallix_error_flag(calc); }

tallix_real tallix_result_real(const tallix_result* result) {
  return tallix_result_value_real(result);
}

}  // extern "C"
