// The embedded resources are compiled into this library by qt_add_resources; they register
// themselves when the program loads, before main() runs.
namespace tamrel_resources_detail {
int anchor = 0;
}
