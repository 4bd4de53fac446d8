// Placeholder translation unit for a library that has no sources yet.
namespace kx_empty {
int placeholder = 0;
}
