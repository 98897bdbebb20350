// Interop harness: reads and writes player record texts with the runtime's own BinaryFormatter, so the
// game's reader and writer can be checked against it. The record class comes from GameData.cs, which the
// build generates from the game's field table.
//
//   SaveHarness.exe read TEXT LISTING    decode the Base64 text, check its class layout, write the listing
//   SaveHarness.exe write LISTING TEXT   build a record from a listing, serialise it, write the Base64 text
//   SaveHarness.exe bench N              median microseconds of serialise+Base64 and Base64+deserialise
//
// Listings are "name=value" lines in saved order (integers in decimal, floats as raw bits in hex, texts as
// "s:" and the hex of their UTF-8 bytes, "null" for no text), then "shared=1" when both texts are one
// object. Exit status 0 on success, 1 on any failure (with the reason on stderr).
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class SaveHarness {
    sealed class AnyAssemblyBinder : SerializationBinder {
        public override Type BindToType(string assemblyName, string typeName) {
            if (typeName == "DataManager+GameData") return typeof(DataManager.GameData);
            throw new SerializationException("unexpected type " + typeName);
        }
    }

    static FieldInfo[] Fields() {
        var fields = typeof(DataManager.GameData).GetFields(BindingFlags.Public | BindingFlags.Instance);
        Array.Sort(fields, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
        return fields;
    }

    static byte PrimitiveCode(Type t) {
        if (t == typeof(int)) return 8;
        if (t == typeof(long)) return 9;
        if (t == typeof(float)) return 11;
        if (t == typeof(double)) return 6;
        throw new InvalidOperationException("field type " + t);
    }

    // The formatter matches members by name and quietly accepts missing, renamed or reordered ones, so the
    // class record is checked here against the class, member by member.
    static void CheckLayout(byte[] stream) {
        var r = new BinaryReader(new MemoryStream(stream), Encoding.UTF8);
        if (r.ReadByte() != 0) throw new Exception("no header record");
        r.ReadBytes(16);
        if (r.ReadByte() != 12) throw new Exception("no library record");
        r.ReadInt32();
        r.ReadString();
        if (r.ReadByte() != 5) throw new Exception("root is not a class record with members and types");
        r.ReadInt32();
        string name = r.ReadString();
        if (name != "DataManager+GameData") throw new Exception("class name " + name);
        var fields = Fields();
        int count = r.ReadInt32();
        if (count != fields.Length) throw new Exception("member count " + count + ", class has " + fields.Length);
        for (int i = 0; i < count; ++i) {
            string member = r.ReadString();
            if (member != fields[i].Name) throw new Exception("member " + i + " is " + member + ", class has " + fields[i].Name);
        }
        for (int i = 0; i < count; ++i) {
            byte want = fields[i].FieldType == typeof(string) ? (byte)1 : (byte)0;
            byte got = r.ReadByte();
            if (got != want) throw new Exception("member " + fields[i].Name + " has binary type " + got);
        }
        for (int i = 0; i < count; ++i) {
            if (fields[i].FieldType == typeof(string)) continue;
            byte got = r.ReadByte();
            if (got != PrimitiveCode(fields[i].FieldType)) throw new Exception("member " + fields[i].Name + " has primitive type " + got);
        }
    }

    static string Hex(byte[] b) {
        var sb = new StringBuilder(b.Length * 2);
        foreach (byte x in b) sb.Append(x.ToString("x2"));
        return sb.ToString();
    }

    static byte[] Unhex(string s) {
        var b = new byte[s.Length / 2];
        for (int i = 0; i < b.Length; ++i) b[i] = Convert.ToByte(s.Substring(2 * i, 2), 16);
        return b;
    }

    static string Listing(DataManager.GameData g) {
        var sb = new StringBuilder();
        foreach (var f in Fields()) {
            object v = f.GetValue(g);
            sb.Append(f.Name).Append('=');
            if (f.FieldType == typeof(int)) sb.Append(((int)v).ToString(System.Globalization.CultureInfo.InvariantCulture));
            else if (f.FieldType == typeof(long)) sb.Append(((long)v).ToString(System.Globalization.CultureInfo.InvariantCulture));
            else if (f.FieldType == typeof(float)) sb.Append("0x").Append(BitConverter.ToUInt32(BitConverter.GetBytes((float)v), 0).ToString("x8"));
            else if (f.FieldType == typeof(double)) sb.Append("0x").Append(BitConverter.DoubleToInt64Bits((double)v).ToString("x16"));
            else if (v == null) sb.Append("null");
            else sb.Append("s:").Append(Hex(new UTF8Encoding(false, true).GetBytes((string)v)));
            sb.Append('\n');
        }
        if (g.nickName != null && object.ReferenceEquals(g.nickName, g.id)) sb.Append("shared=1\n");
        return sb.ToString();
    }

    static DataManager.GameData FromListing(string text) {
        var g = new DataManager.GameData();
        var byName = new Dictionary<string, FieldInfo>();
        foreach (var f in Fields()) byName[f.Name] = f;
        bool shared = false;
        int seen = 0;
        foreach (string line in text.Split('\n')) {
            if (line.Length == 0) continue;
            int eq = line.IndexOf('=');
            string name = line.Substring(0, eq), value = line.Substring(eq + 1);
            if (name == "shared") { shared = value == "1"; continue; }
            var f = byName[name];
            ++seen;
            if (f.FieldType == typeof(int)) f.SetValue(g, int.Parse(value, System.Globalization.CultureInfo.InvariantCulture));
            else if (f.FieldType == typeof(long)) f.SetValue(g, long.Parse(value, System.Globalization.CultureInfo.InvariantCulture));
            else if (f.FieldType == typeof(float)) f.SetValue(g, BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(value.Substring(2), 16)), 0));
            else if (f.FieldType == typeof(double)) f.SetValue(g, BitConverter.Int64BitsToDouble(Convert.ToInt64(value.Substring(2), 16)));
            else if (value == "null") f.SetValue(g, null);
            else f.SetValue(g, new UTF8Encoding(false, true).GetString(Unhex(value.Substring(2))));
        }
        if (seen != Fields().Length) throw new Exception("listing has " + seen + " fields, class has " + Fields().Length);
        if (shared) g.id = g.nickName;
        return g;
    }

    static string Serialize(DataManager.GameData g) {
        var ms = new MemoryStream();
        new BinaryFormatter().Serialize(ms, g);
        return Convert.ToBase64String(ms.ToArray());
    }

    static DataManager.GameData Deserialize(string text) {
        var f = new BinaryFormatter();
        f.Binder = new AnyAssemblyBinder();
        return (DataManager.GameData)f.Deserialize(new MemoryStream(Convert.FromBase64String(text)));
    }

    static double Median(List<double> v) {
        v.Sort();
        return v[v.Count / 2];
    }

    static void Bench(int n) {
        var g = new DataManager.GameData();
        g.nickName = "player"; g.id = "0123456789ABCDEF";
        string text = Serialize(g);
        for (int i = 0; i < 200; ++i) Deserialize(Serialize(g));
        var enc = new List<double>(); var dec = new List<double>();
        var sw = new Stopwatch();
        for (int i = 0; i < n; ++i) {
            sw.Restart(); text = Serialize(g); sw.Stop(); enc.Add(sw.Elapsed.TotalMilliseconds * 1000);
            sw.Restart(); Deserialize(text); sw.Stop(); dec.Add(sw.Elapsed.TotalMilliseconds * 1000);
        }
        Console.WriteLine("mono_encode_base64_us " + Median(enc).ToString("F1", System.Globalization.CultureInfo.InvariantCulture));
        Console.WriteLine("mono_base64_decode_us " + Median(dec).ToString("F1", System.Globalization.CultureInfo.InvariantCulture));
    }

    public static int Main(string[] args) {
        try {
            if (args.Length == 3 && args[0] == "read") {
                string text = File.ReadAllText(args[1]);
                CheckLayout(Convert.FromBase64String(text));
                File.WriteAllText(args[2], Listing(Deserialize(text)));
            } else if (args.Length == 3 && args[0] == "write") {
                File.WriteAllText(args[2], Serialize(FromListing(File.ReadAllText(args[1]))));
            } else if (args.Length == 2 && args[0] == "bench") {
                Bench(int.Parse(args[1]));
            } else {
                Console.Error.WriteLine("usage: SaveHarness.exe read TEXT LISTING | write LISTING TEXT | bench N");
                return 1;
            }
            return 0;
        } catch (Exception e) {
            Console.Error.WriteLine(e.Message);
            return 1;
        }
    }
}
