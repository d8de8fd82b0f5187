#include "vessel_api.h"
