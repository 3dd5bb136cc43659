#include "communicate.h"
