/*
 * Hands the form values to a new ChartSpecParser and returns its result.
 */
#include "ChartSpec.h"

#include "ChartSpecParser.h"

namespace services
{

std::optional<ChartSpec> ChartSpec::parse(const FormValues &values, QString *error)
{
    return ChartSpecParser(values).run(error);
}

} // namespace services
