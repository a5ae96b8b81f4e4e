// Compiled with contraction on and the processor's fused multiply-add
// enabled: shows that the check recognises this processor's instructions.
float multiplyAdd(float a, float b, float c) { return a * b + c; }
double multiplyAddDouble(double a, double b, double c) { return a * b + c; }
