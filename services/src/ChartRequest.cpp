#include "ChartRequest.h"

#include "ChartRequestParser.h"

namespace services
{

std::optional<ChartRequest> ChartRequest::parse(const FormValues &values, QString *error)
{
    return ChartRequestParser(values).run(error);
}

} // namespace services
