/*
 * Takes all locale categories from the environment, then resets numbers.
 */
#include "app/ProcessLocale.h"

#include <clocale>

namespace vidmill {

void AdoptUserLocale() {
    std::setlocale(LC_ALL, "");
    // Must come second, because LC_ALL sets LC_NUMERIC too.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace vidmill
