#include <cstdio>
int main() { std::puts("halvora-sandbox: not built yet"); return 1; }
