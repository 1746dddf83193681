#pragma once

// A library's function defined in its header, as the code under test has them (templates,
// inline functions): every object that calls it holds a copy, the test's objects too, and the
// program runs the one copy the linker kept, from the library's calls as well. Not inlined, as
// any such function may not be.
namespace vnq::test::checkedheader {

// The sum, undefined when it overflows.
[[gnu::noinline]] inline int sum(int a, int b)
{
    return a + b;
}

// The library's own call of it.
int sumInLibrary(int a, int b);

}  // namespace vnq::test::checkedheader
