/*
 * Gives the library its own object calling the header-defined sum, so both copies exist.
 */
#include "checkedsum.h"

namespace vnq::test::checkedheader {

int sumInLibrary(int a, int b)
{
    return sum(a, b);
}

}  // namespace vnq::test::checkedheader
