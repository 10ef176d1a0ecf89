#include <korv/containers.h>

#include <climits>

namespace Korv
{
namespace
{
bool IsPrime(int n)
{
    if (n < 2)
        return false;
    if (n % 2 == 0)
        return n == 2;
    for (int d = 3; d <= n / d; d += 2)
        if (n % d == 0)
            return false;
    return true;
}
} // namespace

int UpperPrimeNumber(int n)
{
    if (n <= 2)
        return 2;
    // INT_MAX is prime, so the search always ends inside the range.
    while (!IsPrime(n))
        ++n;
    return n;
}
} // namespace Korv
