// Makes a key pair, signs a message and verifies it through the .NET binding
// (bindings/dotnet/Velmora.cs). Exit status 0 when the signature checks and a
// changed message does not.
using System;
using System.Text;
using Velmora;

internal static class Example
{
    private static int Main()
    {
        var keys = Ecdsa.GenerateKeyPair();
        Console.WriteLine($"public key: {keys.PublicKey} (key id {Ecdsa.KeyId(keys.PublicKey)})");

        var message = Encoding.UTF8.GetBytes("Pay Bob 10 coins.");
        var signature = Ecdsa.Sign(keys.PrivateKey, message);
        Console.WriteLine($"signature:  {signature}");

        var valid = Ecdsa.Verify(keys.PublicKey, message, signature);
        var forgedValid = Ecdsa.Verify(keys.PublicKey, Encoding.UTF8.GetBytes("Pay Bob 99 coins."), signature);
        Console.WriteLine("signature of the message: " + (valid ? "valid" : "invalid"));
        Console.WriteLine("same signature, changed message: " + (forgedValid ? "valid" : "invalid"));
        return valid && !forgedValid ? 0 : 1;
    }
}
