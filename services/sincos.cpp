// The out-of-line half of SinCos (services/sincos.h): the table, the
// reduction of any single by the bits of 1/pi, and the evaluation in
// double-double for the cases the inline rounding leaves open.
#include "services/sincos.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace spiral {

namespace sincos {

// Computes the sine and cosine of a single as doubles, for arguments the inline code does not
// settle. OutOfLine handles zero and non-finite input itself. For the rest, Reduce splits |x| into
// a table step j and a small remainder t, and Evaluate or the slower Accurate turns the pair into
// results; the sign of x goes back on the sine last. Entry j of this table is sin(j pi/256) as a
// high and a low double. The cosine is read 128 entries further on, modulo 512, so one table
// serves both functions.
const TableEntry kTable[512] = {
    {0.0, 0.0},
    {0x1.921d1fcdec784p-7, 0x1.9878ebe836d9dp-61},
    {0x1.92155f7a3667ep-6, -0x1.b1d63091a0130p-64},
    {0x1.2d865759455cdp-5, 0x1.686f65ba93ac0p-61},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61},
    {0x1.f656e79f820e0p-5, -0x1.2e1ebe392bffep-61},
    {0x1.2d52092ce19f6p-4, -0x1.9a088a8bf6b2cp-59},
    {0x1.5f6d00a9aa419p-4, -0x1.f4022d03f6c9ap-59},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {0x1.c3785c79ec2d5p-4, -0x1.4f39df133fb21p-61},
    {0x1.f564e56a9730ep-4, 0x1.a2704729ae56dp-59},
    {0x1.139f0cedaf577p-3, -0x1.523434d1b3cfap-57},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58},
    {0x1.45576b1293e5ap-3, -0x1.285a24119f7b1p-58},
    {0x1.5e214448b3fc6p-3, 0x1.531ff779ddac6p-57},
    {0x1.76dd9de50bf31p-3, 0x1.1d5eeec501b2fp-57},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {0x1.a82a025b00451p-3, -0x1.87905ffd084adp-57},
    {0x1.c0b826a7e4f63p-3, -0x1.af1439e521935p-62},
    {0x1.d934fe5454311p-3, 0x1.75b92277107adp-57},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {0x1.04fb80e37fdaep-2, -0x1.412cdb72583ccp-63},
    {0x1.111d262b1f677p-2, 0x1.824c20ab7aa9ap-56},
    {0x1.1d3443f4cdb3ep-2, -0x1.720d41c13519ep-57},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {0x1.35410c2e18152p-2, -0x1.3cb002f96e062p-56},
    {0x1.4135c94176601p-2, 0x1.0c97c4afa2518p-56},
    {0x1.4d1e24278e76ap-2, 0x1.2417218792858p-57},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62},
    {0x1.64c7ddd3f27c6p-2, 0x1.10d2b4a664121p-58},
    {0x1.7088530fa459fp-2, -0x1.44b19e0864c5dp-56},
    {0x1.7c3a9311dcce7p-2, 0x1.9a3f21ef3e8d9p-62},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57},
    {0x1.9372a63bc93d7p-2, 0x1.684319e5ad5b1p-57},
    {0x1.9ef7943a8ed8ap-2, 0x1.6da81290bdbabp-57},
    {0x1.aa6c82b6d3fcap-2, -0x1.d5f106ee5ccf7p-56},
    {0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57},
    {0x1.c1249d8011ee7p-2, -0x1.813aabb515206p-56},
    {0x1.cc66e9931c45ep-2, 0x1.6850e59c37f8fp-58},
    {0x1.d79775b86e389p-2, 0x1.550ec87bc0575p-56},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {0x1.edc1952ef78d6p-2, -0x1.dd0f7c33edee6p-56},
    {0x1.f8ba4dbf89abap-2, -0x1.2ec1fc1b776b8p-60},
    {0x1.01cfc874c3eb7p-1, -0x1.34a35e7c2368cp-56},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {0x1.0c9704d5d898fp-1, -0x1.8d3d7de6ee9b2p-55},
    {0x1.11eb3541b4b23p-1, -0x1.ef23b69abe4f1p-55},
    {0x1.1734d63dedb49p-1, -0x1.7eef2ccc50575p-55},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55},
    {0x1.21a799933eb59p-1, -0x1.3a7b177c68fb2p-55},
    {0x1.26d054cdd12dfp-1, -0x1.5da743ef3770cp-55},
    {0x1.2bedb25faf3eap-1, -0x1.14981c796ee46p-58},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {0x1.36058b10659f3p-1, -0x1.1fcb3a35857e7p-55},
    {0x1.3affa292050b9p-1, 0x1.e3e25e3954964p-56},
    {0x1.3fed9534556d4p-1, 0x1.36916608c5061p-55},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {0x1.49a449b9b0939p-1, -0x1.27ee16d719b94p-55},
    {0x1.4e6cabbe3e5e9p-1, 0x1.3c293edceb327p-57},
    {0x1.5328292a35596p-1, -0x1.a12eb89da0257p-56},
    {0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55},
    {0x1.5c77bbe65018cp-1, 0x1.069ea9c0bc32ap-55},
    {0x1.610b7551d2cdfp-1, -0x1.251b352ff2a37p-56},
    {0x1.6591925f0783dp-1, 0x1.c3d64fbf5de23p-55},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.6e74454eaa8afp-1, -0x1.dbc03c84e226ep-55},
    {0x1.72d0837efff96p-1, 0x1.0d4ef0f1d915cp-55},
    {0x1.771e75f037261p-1, 0x1.5cfce8d84068fp-56},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {0x1.7f8ece3571771p-1, -0x1.9c8d8ce93c917p-55},
    {0x1.83b0e0bff976ep-1, -0x1.6f420f8ea3475p-56},
    {0x1.87c400fba2ebfp-1, -0x1.2dabc0c3f64cdp-55},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {0x1.8fbcca3ef940dp-1, -0x1.6dfa99c86f2f1p-57},
    {0x1.93a22499263fbp-1, 0x1.3d419a920df0bp-55},
    {0x1.9777ef4c7d742p-1, -0x1.15479a240665ep-55},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {0x1.9ef43ef29af94p-1, 0x1.b1dfcb60445c2p-56},
    {0x1.a29a7a0462782p-1, -0x1.128bb015df175p-56},
    {0x1.a63091b02fae2p-1, -0x1.e911152248d10p-56},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {0x1.ad2bc9e21d511p-1, -0x1.47fbe07bea548p-55},
    {0x1.b090a58150200p-1, -0x1.926da300ffccep-55},
    {0x1.b3e4d3ef55712p-1, -0x1.eb6b8bf11a493p-55},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {0x1.ba5aa673590d2p-1, 0x1.7ea4e370753b6p-55},
    {0x1.bd7c0ac6f952ap-1, -0x1.825a732ac700ap-55},
    {0x1.c08c426725549p-1, 0x1.b157fd80e2946p-58},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {0x1.c678b3488739bp-1, 0x1.d86cac7c5ff5bp-57},
    {0x1.c954b213411f5p-1, -0x1.2fb761e946603p-58},
    {0x1.cc1f0f3fcfc5cp-1, 0x1.e57613b68f6abp-56},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {0x1.d17e7743e35dcp-1, -0x1.101da3540130ap-58},
    {0x1.d4134d14dc93ap-1, -0x1.4ef5295d25af2p-55},
    {0x1.d696173c9e68bp-1, -0x1.e8c61c6393d55p-56},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {0x1.db6526238a09bp-1, -0x1.adee7eae69460p-56},
    {0x1.ddb13b6ccc23cp-1, 0x1.83c37c6107db3p-55},
    {0x1.dfeae622dbe2bp-1, -0x1.514ea88425567p-55},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {0x1.e426a4b2bc17ep-1, 0x1.a873889744882p-55},
    {0x1.e6288ec48e112p-1, -0x1.16b56f2847754p-57},
    {0x1.e817bab4cd10dp-1, -0x1.d0afe686b5e0ap-56},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {0x1.ebbd8c8df0b74p-1, 0x1.c6c8c615e7277p-56},
    {0x1.ed740e7684963p-1, 0x1.e82c791f59cc2p-56},
    {0x1.ef178a3e473c2p-1, 0x1.6310a67fe774fp-55},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {0x1.f2252f7763adap-1, -0x1.20cb81c8d94abp-55},
    {0x1.f38f3ac64e589p-1, -0x1.d7bafb51f72e6p-56},
    {0x1.f4e603b0b2f2dp-1, -0x1.8ee01e695ac05p-56},
    {0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56},
    {0x1.f7599a3a12077p-1, 0x1.84f31d743195cp-55},
    {0x1.f8764fa714ba9p-1, 0x1.ab256778ffcb6p-56},
    {0x1.f97f924c9099bp-1, -0x1.e2ae0eea5963bp-55},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {0x1.fb5797195d741p-1, 0x1.1bfac7397cc08p-56},
    {0x1.fc26470e19fd3p-1, 0x1.1ec8668ecaceep-55},
    {0x1.fce15fd6da67bp-1, -0x1.5dd6f830d4c09p-56},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {0x1.fe1cafcbd5b09p-1, 0x1.a23e3202a884ep-57},
    {0x1.fe9cdad01883ap-1, 0x1.521ecd0c67e35p-57},
    {0x1.ff095658e71adp-1, 0x1.01a8ce18a4b9ep-55},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
    {0x1.ffa72effef75dp-1, -0x1.8b4cdcdb25956p-55},
    {0x1.ffd886084cd0dp-1, -0x1.1354d4556e4cbp-55},
    {0x1.fff62169b92dbp-1, 0x1.5dda3c81fbd0dp-55},
    {0x1.0000000000000p+0, 0.0},
    {0x1.fff62169b92dbp-1, 0x1.5dda3c81fbd0dp-55},
    {0x1.ffd886084cd0dp-1, -0x1.1354d4556e4cbp-55},
    {0x1.ffa72effef75dp-1, -0x1.8b4cdcdb25956p-55},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
    {0x1.ff095658e71adp-1, 0x1.01a8ce18a4b9ep-55},
    {0x1.fe9cdad01883ap-1, 0x1.521ecd0c67e35p-57},
    {0x1.fe1cafcbd5b09p-1, 0x1.a23e3202a884ep-57},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {0x1.fce15fd6da67bp-1, -0x1.5dd6f830d4c09p-56},
    {0x1.fc26470e19fd3p-1, 0x1.1ec8668ecaceep-55},
    {0x1.fb5797195d741p-1, 0x1.1bfac7397cc08p-56},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {0x1.f97f924c9099bp-1, -0x1.e2ae0eea5963bp-55},
    {0x1.f8764fa714ba9p-1, 0x1.ab256778ffcb6p-56},
    {0x1.f7599a3a12077p-1, 0x1.84f31d743195cp-55},
    {0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56},
    {0x1.f4e603b0b2f2dp-1, -0x1.8ee01e695ac05p-56},
    {0x1.f38f3ac64e589p-1, -0x1.d7bafb51f72e6p-56},
    {0x1.f2252f7763adap-1, -0x1.20cb81c8d94abp-55},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {0x1.ef178a3e473c2p-1, 0x1.6310a67fe774fp-55},
    {0x1.ed740e7684963p-1, 0x1.e82c791f59cc2p-56},
    {0x1.ebbd8c8df0b74p-1, 0x1.c6c8c615e7277p-56},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {0x1.e817bab4cd10dp-1, -0x1.d0afe686b5e0ap-56},
    {0x1.e6288ec48e112p-1, -0x1.16b56f2847754p-57},
    {0x1.e426a4b2bc17ep-1, 0x1.a873889744882p-55},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {0x1.dfeae622dbe2bp-1, -0x1.514ea88425567p-55},
    {0x1.ddb13b6ccc23cp-1, 0x1.83c37c6107db3p-55},
    {0x1.db6526238a09bp-1, -0x1.adee7eae69460p-56},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {0x1.d696173c9e68bp-1, -0x1.e8c61c6393d55p-56},
    {0x1.d4134d14dc93ap-1, -0x1.4ef5295d25af2p-55},
    {0x1.d17e7743e35dcp-1, -0x1.101da3540130ap-58},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {0x1.cc1f0f3fcfc5cp-1, 0x1.e57613b68f6abp-56},
    {0x1.c954b213411f5p-1, -0x1.2fb761e946603p-58},
    {0x1.c678b3488739bp-1, 0x1.d86cac7c5ff5bp-57},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {0x1.c08c426725549p-1, 0x1.b157fd80e2946p-58},
    {0x1.bd7c0ac6f952ap-1, -0x1.825a732ac700ap-55},
    {0x1.ba5aa673590d2p-1, 0x1.7ea4e370753b6p-55},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {0x1.b3e4d3ef55712p-1, -0x1.eb6b8bf11a493p-55},
    {0x1.b090a58150200p-1, -0x1.926da300ffccep-55},
    {0x1.ad2bc9e21d511p-1, -0x1.47fbe07bea548p-55},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {0x1.a63091b02fae2p-1, -0x1.e911152248d10p-56},
    {0x1.a29a7a0462782p-1, -0x1.128bb015df175p-56},
    {0x1.9ef43ef29af94p-1, 0x1.b1dfcb60445c2p-56},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {0x1.9777ef4c7d742p-1, -0x1.15479a240665ep-55},
    {0x1.93a22499263fbp-1, 0x1.3d419a920df0bp-55},
    {0x1.8fbcca3ef940dp-1, -0x1.6dfa99c86f2f1p-57},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {0x1.87c400fba2ebfp-1, -0x1.2dabc0c3f64cdp-55},
    {0x1.83b0e0bff976ep-1, -0x1.6f420f8ea3475p-56},
    {0x1.7f8ece3571771p-1, -0x1.9c8d8ce93c917p-55},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {0x1.771e75f037261p-1, 0x1.5cfce8d84068fp-56},
    {0x1.72d0837efff96p-1, 0x1.0d4ef0f1d915cp-55},
    {0x1.6e74454eaa8afp-1, -0x1.dbc03c84e226ep-55},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.6591925f0783dp-1, 0x1.c3d64fbf5de23p-55},
    {0x1.610b7551d2cdfp-1, -0x1.251b352ff2a37p-56},
    {0x1.5c77bbe65018cp-1, 0x1.069ea9c0bc32ap-55},
    {0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55},
    {0x1.5328292a35596p-1, -0x1.a12eb89da0257p-56},
    {0x1.4e6cabbe3e5e9p-1, 0x1.3c293edceb327p-57},
    {0x1.49a449b9b0939p-1, -0x1.27ee16d719b94p-55},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {0x1.3fed9534556d4p-1, 0x1.36916608c5061p-55},
    {0x1.3affa292050b9p-1, 0x1.e3e25e3954964p-56},
    {0x1.36058b10659f3p-1, -0x1.1fcb3a35857e7p-55},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {0x1.2bedb25faf3eap-1, -0x1.14981c796ee46p-58},
    {0x1.26d054cdd12dfp-1, -0x1.5da743ef3770cp-55},
    {0x1.21a799933eb59p-1, -0x1.3a7b177c68fb2p-55},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55},
    {0x1.1734d63dedb49p-1, -0x1.7eef2ccc50575p-55},
    {0x1.11eb3541b4b23p-1, -0x1.ef23b69abe4f1p-55},
    {0x1.0c9704d5d898fp-1, -0x1.8d3d7de6ee9b2p-55},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {0x1.01cfc874c3eb7p-1, -0x1.34a35e7c2368cp-56},
    {0x1.f8ba4dbf89abap-2, -0x1.2ec1fc1b776b8p-60},
    {0x1.edc1952ef78d6p-2, -0x1.dd0f7c33edee6p-56},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {0x1.d79775b86e389p-2, 0x1.550ec87bc0575p-56},
    {0x1.cc66e9931c45ep-2, 0x1.6850e59c37f8fp-58},
    {0x1.c1249d8011ee7p-2, -0x1.813aabb515206p-56},
    {0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57},
    {0x1.aa6c82b6d3fcap-2, -0x1.d5f106ee5ccf7p-56},
    {0x1.9ef7943a8ed8ap-2, 0x1.6da81290bdbabp-57},
    {0x1.9372a63bc93d7p-2, 0x1.684319e5ad5b1p-57},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57},
    {0x1.7c3a9311dcce7p-2, 0x1.9a3f21ef3e8d9p-62},
    {0x1.7088530fa459fp-2, -0x1.44b19e0864c5dp-56},
    {0x1.64c7ddd3f27c6p-2, 0x1.10d2b4a664121p-58},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62},
    {0x1.4d1e24278e76ap-2, 0x1.2417218792858p-57},
    {0x1.4135c94176601p-2, 0x1.0c97c4afa2518p-56},
    {0x1.35410c2e18152p-2, -0x1.3cb002f96e062p-56},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {0x1.1d3443f4cdb3ep-2, -0x1.720d41c13519ep-57},
    {0x1.111d262b1f677p-2, 0x1.824c20ab7aa9ap-56},
    {0x1.04fb80e37fdaep-2, -0x1.412cdb72583ccp-63},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {0x1.d934fe5454311p-3, 0x1.75b92277107adp-57},
    {0x1.c0b826a7e4f63p-3, -0x1.af1439e521935p-62},
    {0x1.a82a025b00451p-3, -0x1.87905ffd084adp-57},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {0x1.76dd9de50bf31p-3, 0x1.1d5eeec501b2fp-57},
    {0x1.5e214448b3fc6p-3, 0x1.531ff779ddac6p-57},
    {0x1.45576b1293e5ap-3, -0x1.285a24119f7b1p-58},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58},
    {0x1.139f0cedaf577p-3, -0x1.523434d1b3cfap-57},
    {0x1.f564e56a9730ep-4, 0x1.a2704729ae56dp-59},
    {0x1.c3785c79ec2d5p-4, -0x1.4f39df133fb21p-61},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {0x1.5f6d00a9aa419p-4, -0x1.f4022d03f6c9ap-59},
    {0x1.2d52092ce19f6p-4, -0x1.9a088a8bf6b2cp-59},
    {0x1.f656e79f820e0p-5, -0x1.2e1ebe392bffep-61},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61},
    {0x1.2d865759455cdp-5, 0x1.686f65ba93ac0p-61},
    {0x1.92155f7a3667ep-6, -0x1.b1d63091a0130p-64},
    {0x1.921d1fcdec784p-7, 0x1.9878ebe836d9dp-61},
    {0.0, 0.0},
    {-0x1.921d1fcdec784p-7, -0x1.9878ebe836d9dp-61},
    {-0x1.92155f7a3667ep-6, 0x1.b1d63091a0130p-64},
    {-0x1.2d865759455cdp-5, -0x1.686f65ba93ac0p-61},
    {-0x1.91f65f10dd814p-5, 0x1.912bd0d569a90p-61},
    {-0x1.f656e79f820e0p-5, 0x1.2e1ebe392bffep-61},
    {-0x1.2d52092ce19f6p-4, 0x1.9a088a8bf6b2cp-59},
    {-0x1.5f6d00a9aa419p-4, 0x1.f4022d03f6c9ap-59},
    {-0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60},
    {-0x1.c3785c79ec2d5p-4, 0x1.4f39df133fb21p-61},
    {-0x1.f564e56a9730ep-4, -0x1.a2704729ae56dp-59},
    {-0x1.139f0cedaf577p-3, 0x1.523434d1b3cfap-57},
    {-0x1.2c8106e8e613ap-3, -0x1.13000a89a11e0p-58},
    {-0x1.45576b1293e5ap-3, 0x1.285a24119f7b1p-58},
    {-0x1.5e214448b3fc6p-3, -0x1.531ff779ddac6p-57},
    {-0x1.76dd9de50bf31p-3, -0x1.1d5eeec501b2fp-57},
    {-0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57},
    {-0x1.a82a025b00451p-3, 0x1.87905ffd084adp-57},
    {-0x1.c0b826a7e4f63p-3, 0x1.af1439e521935p-62},
    {-0x1.d934fe5454311p-3, -0x1.75b92277107adp-57},
    {-0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57},
    {-0x1.04fb80e37fdaep-2, 0x1.412cdb72583ccp-63},
    {-0x1.111d262b1f677p-2, -0x1.824c20ab7aa9ap-56},
    {-0x1.1d3443f4cdb3ep-2, 0x1.720d41c13519ep-57},
    {-0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56},
    {-0x1.35410c2e18152p-2, 0x1.3cb002f96e062p-56},
    {-0x1.4135c94176601p-2, -0x1.0c97c4afa2518p-56},
    {-0x1.4d1e24278e76ap-2, -0x1.2417218792858p-57},
    {-0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf620p-62},
    {-0x1.64c7ddd3f27c6p-2, -0x1.10d2b4a664121p-58},
    {-0x1.7088530fa459fp-2, 0x1.44b19e0864c5dp-56},
    {-0x1.7c3a9311dcce7p-2, -0x1.9a3f21ef3e8d9p-62},
    {-0x1.87de2a6aea963p-2, 0x1.72cedd3d5a610p-57},
    {-0x1.9372a63bc93d7p-2, -0x1.684319e5ad5b1p-57},
    {-0x1.9ef7943a8ed8ap-2, -0x1.6da81290bdbabp-57},
    {-0x1.aa6c82b6d3fcap-2, 0x1.d5f106ee5ccf7p-56},
    {-0x1.b5d1009e15cc0p-2, -0x1.5b362cb974183p-57},
    {-0x1.c1249d8011ee7p-2, 0x1.813aabb515206p-56},
    {-0x1.cc66e9931c45ep-2, -0x1.6850e59c37f8fp-58},
    {-0x1.d79775b86e389p-2, -0x1.550ec87bc0575p-56},
    {-0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58},
    {-0x1.edc1952ef78d6p-2, 0x1.dd0f7c33edee6p-56},
    {-0x1.f8ba4dbf89abap-2, 0x1.2ec1fc1b776b8p-60},
    {-0x1.01cfc874c3eb7p-1, 0x1.34a35e7c2368cp-56},
    {-0x1.073879922ffeep-1, 0x1.a5a014347406cp-55},
    {-0x1.0c9704d5d898fp-1, 0x1.8d3d7de6ee9b2p-55},
    {-0x1.11eb3541b4b23p-1, 0x1.ef23b69abe4f1p-55},
    {-0x1.1734d63dedb49p-1, 0x1.7eef2ccc50575p-55},
    {-0x1.1c73b39ae68c8p-1, -0x1.b25dd267f6600p-55},
    {-0x1.21a799933eb59p-1, 0x1.3a7b177c68fb2p-55},
    {-0x1.26d054cdd12dfp-1, 0x1.5da743ef3770cp-55},
    {-0x1.2bedb25faf3eap-1, 0x1.14981c796ee46p-58},
    {-0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57},
    {-0x1.36058b10659f3p-1, 0x1.1fcb3a35857e7p-55},
    {-0x1.3affa292050b9p-1, -0x1.e3e25e3954964p-56},
    {-0x1.3fed9534556d4p-1, -0x1.36916608c5061p-55},
    {-0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57},
    {-0x1.49a449b9b0939p-1, 0x1.27ee16d719b94p-55},
    {-0x1.4e6cabbe3e5e9p-1, -0x1.3c293edceb327p-57},
    {-0x1.5328292a35596p-1, 0x1.a12eb89da0257p-56},
    {-0x1.57d69348ceca0p-1, 0x1.75720992bfbb2p-55},
    {-0x1.5c77bbe65018cp-1, -0x1.069ea9c0bc32ap-55},
    {-0x1.610b7551d2cdfp-1, 0x1.251b352ff2a37p-56},
    {-0x1.6591925f0783dp-1, -0x1.c3d64fbf5de23p-55},
    {-0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55},
    {-0x1.6e74454eaa8afp-1, 0x1.dbc03c84e226ep-55},
    {-0x1.72d0837efff96p-1, -0x1.0d4ef0f1d915cp-55},
    {-0x1.771e75f037261p-1, -0x1.5cfce8d84068fp-56},
    {-0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56},
    {-0x1.7f8ece3571771p-1, 0x1.9c8d8ce93c917p-55},
    {-0x1.83b0e0bff976ep-1, 0x1.6f420f8ea3475p-56},
    {-0x1.87c400fba2ebfp-1, 0x1.2dabc0c3f64cdp-55},
    {-0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55},
    {-0x1.8fbcca3ef940dp-1, 0x1.6dfa99c86f2f1p-57},
    {-0x1.93a22499263fbp-1, -0x1.3d419a920df0bp-55},
    {-0x1.9777ef4c7d742p-1, 0x1.15479a240665ep-55},
    {-0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55},
    {-0x1.9ef43ef29af94p-1, -0x1.b1dfcb60445c2p-56},
    {-0x1.a29a7a0462782p-1, 0x1.128bb015df175p-56},
    {-0x1.a63091b02fae2p-1, 0x1.e911152248d10p-56},
    {-0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60},
    {-0x1.ad2bc9e21d511p-1, 0x1.47fbe07bea548p-55},
    {-0x1.b090a58150200p-1, 0x1.926da300ffccep-55},
    {-0x1.b3e4d3ef55712p-1, 0x1.eb6b8bf11a493p-55},
    {-0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55},
    {-0x1.ba5aa673590d2p-1, -0x1.7ea4e370753b6p-55},
    {-0x1.bd7c0ac6f952ap-1, 0x1.825a732ac700ap-55},
    {-0x1.c08c426725549p-1, -0x1.b157fd80e2946p-58},
    {-0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56},
    {-0x1.c678b3488739bp-1, -0x1.d86cac7c5ff5bp-57},
    {-0x1.c954b213411f5p-1, 0x1.2fb761e946603p-58},
    {-0x1.cc1f0f3fcfc5cp-1, -0x1.e57613b68f6abp-56},
    {-0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58},
    {-0x1.d17e7743e35dcp-1, 0x1.101da3540130ap-58},
    {-0x1.d4134d14dc93ap-1, 0x1.4ef5295d25af2p-55},
    {-0x1.d696173c9e68bp-1, 0x1.e8c61c6393d55p-56},
    {-0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56},
    {-0x1.db6526238a09bp-1, 0x1.adee7eae69460p-56},
    {-0x1.ddb13b6ccc23cp-1, -0x1.83c37c6107db3p-55},
    {-0x1.dfeae622dbe2bp-1, 0x1.514ea88425567p-55},
    {-0x1.e212104f686e5p-1, 0x1.014c76c126527p-55},
    {-0x1.e426a4b2bc17ep-1, -0x1.a873889744882p-55},
    {-0x1.e6288ec48e112p-1, 0x1.16b56f2847754p-57},
    {-0x1.e817bab4cd10dp-1, 0x1.d0afe686b5e0ap-56},
    {-0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55},
    {-0x1.ebbd8c8df0b74p-1, -0x1.c6c8c615e7277p-56},
    {-0x1.ed740e7684963p-1, -0x1.e82c791f59cc2p-56},
    {-0x1.ef178a3e473c2p-1, -0x1.6310a67fe774fp-55},
    {-0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56},
    {-0x1.f2252f7763adap-1, 0x1.20cb81c8d94abp-55},
    {-0x1.f38f3ac64e589p-1, 0x1.d7bafb51f72e6p-56},
    {-0x1.f4e603b0b2f2dp-1, 0x1.8ee01e695ac05p-56},
    {-0x1.f6297cff75cb0p-1, -0x1.562172a361fd3p-56},
    {-0x1.f7599a3a12077p-1, -0x1.84f31d743195cp-55},
    {-0x1.f8764fa714ba9p-1, -0x1.ab256778ffcb6p-56},
    {-0x1.f97f924c9099bp-1, 0x1.e2ae0eea5963bp-55},
    {-0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55},
    {-0x1.fb5797195d741p-1, -0x1.1bfac7397cc08p-56},
    {-0x1.fc26470e19fd3p-1, -0x1.1ec8668ecaceep-55},
    {-0x1.fce15fd6da67bp-1, 0x1.5dd6f830d4c09p-56},
    {-0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55},
    {-0x1.fe1cafcbd5b09p-1, -0x1.a23e3202a884ep-57},
    {-0x1.fe9cdad01883ap-1, -0x1.521ecd0c67e35p-57},
    {-0x1.ff095658e71adp-1, -0x1.01a8ce18a4b9ep-55},
    {-0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57},
    {-0x1.ffa72effef75dp-1, 0x1.8b4cdcdb25956p-55},
    {-0x1.ffd886084cd0dp-1, 0x1.1354d4556e4cbp-55},
    {-0x1.fff62169b92dbp-1, -0x1.5dda3c81fbd0dp-55},
    {-0x1.0000000000000p+0, 0.0},
    {-0x1.fff62169b92dbp-1, -0x1.5dda3c81fbd0dp-55},
    {-0x1.ffd886084cd0dp-1, 0x1.1354d4556e4cbp-55},
    {-0x1.ffa72effef75dp-1, 0x1.8b4cdcdb25956p-55},
    {-0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57},
    {-0x1.ff095658e71adp-1, -0x1.01a8ce18a4b9ep-55},
    {-0x1.fe9cdad01883ap-1, -0x1.521ecd0c67e35p-57},
    {-0x1.fe1cafcbd5b09p-1, -0x1.a23e3202a884ep-57},
    {-0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55},
    {-0x1.fce15fd6da67bp-1, 0x1.5dd6f830d4c09p-56},
    {-0x1.fc26470e19fd3p-1, -0x1.1ec8668ecaceep-55},
    {-0x1.fb5797195d741p-1, -0x1.1bfac7397cc08p-56},
    {-0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55},
    {-0x1.f97f924c9099bp-1, 0x1.e2ae0eea5963bp-55},
    {-0x1.f8764fa714ba9p-1, -0x1.ab256778ffcb6p-56},
    {-0x1.f7599a3a12077p-1, -0x1.84f31d743195cp-55},
    {-0x1.f6297cff75cb0p-1, -0x1.562172a361fd3p-56},
    {-0x1.f4e603b0b2f2dp-1, 0x1.8ee01e695ac05p-56},
    {-0x1.f38f3ac64e589p-1, 0x1.d7bafb51f72e6p-56},
    {-0x1.f2252f7763adap-1, 0x1.20cb81c8d94abp-55},
    {-0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56},
    {-0x1.ef178a3e473c2p-1, -0x1.6310a67fe774fp-55},
    {-0x1.ed740e7684963p-1, -0x1.e82c791f59cc2p-56},
    {-0x1.ebbd8c8df0b74p-1, -0x1.c6c8c615e7277p-56},
    {-0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55},
    {-0x1.e817bab4cd10dp-1, 0x1.d0afe686b5e0ap-56},
    {-0x1.e6288ec48e112p-1, 0x1.16b56f2847754p-57},
    {-0x1.e426a4b2bc17ep-1, -0x1.a873889744882p-55},
    {-0x1.e212104f686e5p-1, 0x1.014c76c126527p-55},
    {-0x1.dfeae622dbe2bp-1, 0x1.514ea88425567p-55},
    {-0x1.ddb13b6ccc23cp-1, -0x1.83c37c6107db3p-55},
    {-0x1.db6526238a09bp-1, 0x1.adee7eae69460p-56},
    {-0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56},
    {-0x1.d696173c9e68bp-1, 0x1.e8c61c6393d55p-56},
    {-0x1.d4134d14dc93ap-1, 0x1.4ef5295d25af2p-55},
    {-0x1.d17e7743e35dcp-1, 0x1.101da3540130ap-58},
    {-0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58},
    {-0x1.cc1f0f3fcfc5cp-1, -0x1.e57613b68f6abp-56},
    {-0x1.c954b213411f5p-1, 0x1.2fb761e946603p-58},
    {-0x1.c678b3488739bp-1, -0x1.d86cac7c5ff5bp-57},
    {-0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56},
    {-0x1.c08c426725549p-1, -0x1.b157fd80e2946p-58},
    {-0x1.bd7c0ac6f952ap-1, 0x1.825a732ac700ap-55},
    {-0x1.ba5aa673590d2p-1, -0x1.7ea4e370753b6p-55},
    {-0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55},
    {-0x1.b3e4d3ef55712p-1, 0x1.eb6b8bf11a493p-55},
    {-0x1.b090a58150200p-1, 0x1.926da300ffccep-55},
    {-0x1.ad2bc9e21d511p-1, 0x1.47fbe07bea548p-55},
    {-0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60},
    {-0x1.a63091b02fae2p-1, 0x1.e911152248d10p-56},
    {-0x1.a29a7a0462782p-1, 0x1.128bb015df175p-56},
    {-0x1.9ef43ef29af94p-1, -0x1.b1dfcb60445c2p-56},
    {-0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55},
    {-0x1.9777ef4c7d742p-1, 0x1.15479a240665ep-55},
    {-0x1.93a22499263fbp-1, -0x1.3d419a920df0bp-55},
    {-0x1.8fbcca3ef940dp-1, 0x1.6dfa99c86f2f1p-57},
    {-0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55},
    {-0x1.87c400fba2ebfp-1, 0x1.2dabc0c3f64cdp-55},
    {-0x1.83b0e0bff976ep-1, 0x1.6f420f8ea3475p-56},
    {-0x1.7f8ece3571771p-1, 0x1.9c8d8ce93c917p-55},
    {-0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56},
    {-0x1.771e75f037261p-1, -0x1.5cfce8d84068fp-56},
    {-0x1.72d0837efff96p-1, -0x1.0d4ef0f1d915cp-55},
    {-0x1.6e74454eaa8afp-1, 0x1.dbc03c84e226ep-55},
    {-0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55},
    {-0x1.6591925f0783dp-1, -0x1.c3d64fbf5de23p-55},
    {-0x1.610b7551d2cdfp-1, 0x1.251b352ff2a37p-56},
    {-0x1.5c77bbe65018cp-1, -0x1.069ea9c0bc32ap-55},
    {-0x1.57d69348ceca0p-1, 0x1.75720992bfbb2p-55},
    {-0x1.5328292a35596p-1, 0x1.a12eb89da0257p-56},
    {-0x1.4e6cabbe3e5e9p-1, -0x1.3c293edceb327p-57},
    {-0x1.49a449b9b0939p-1, 0x1.27ee16d719b94p-55},
    {-0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57},
    {-0x1.3fed9534556d4p-1, -0x1.36916608c5061p-55},
    {-0x1.3affa292050b9p-1, -0x1.e3e25e3954964p-56},
    {-0x1.36058b10659f3p-1, 0x1.1fcb3a35857e7p-55},
    {-0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57},
    {-0x1.2bedb25faf3eap-1, 0x1.14981c796ee46p-58},
    {-0x1.26d054cdd12dfp-1, 0x1.5da743ef3770cp-55},
    {-0x1.21a799933eb59p-1, 0x1.3a7b177c68fb2p-55},
    {-0x1.1c73b39ae68c8p-1, -0x1.b25dd267f6600p-55},
    {-0x1.1734d63dedb49p-1, 0x1.7eef2ccc50575p-55},
    {-0x1.11eb3541b4b23p-1, 0x1.ef23b69abe4f1p-55},
    {-0x1.0c9704d5d898fp-1, 0x1.8d3d7de6ee9b2p-55},
    {-0x1.073879922ffeep-1, 0x1.a5a014347406cp-55},
    {-0x1.01cfc874c3eb7p-1, 0x1.34a35e7c2368cp-56},
    {-0x1.f8ba4dbf89abap-2, 0x1.2ec1fc1b776b8p-60},
    {-0x1.edc1952ef78d6p-2, 0x1.dd0f7c33edee6p-56},
    {-0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58},
    {-0x1.d79775b86e389p-2, -0x1.550ec87bc0575p-56},
    {-0x1.cc66e9931c45ep-2, -0x1.6850e59c37f8fp-58},
    {-0x1.c1249d8011ee7p-2, 0x1.813aabb515206p-56},
    {-0x1.b5d1009e15cc0p-2, -0x1.5b362cb974183p-57},
    {-0x1.aa6c82b6d3fcap-2, 0x1.d5f106ee5ccf7p-56},
    {-0x1.9ef7943a8ed8ap-2, -0x1.6da81290bdbabp-57},
    {-0x1.9372a63bc93d7p-2, -0x1.684319e5ad5b1p-57},
    {-0x1.87de2a6aea963p-2, 0x1.72cedd3d5a610p-57},
    {-0x1.7c3a9311dcce7p-2, -0x1.9a3f21ef3e8d9p-62},
    {-0x1.7088530fa459fp-2, 0x1.44b19e0864c5dp-56},
    {-0x1.64c7ddd3f27c6p-2, -0x1.10d2b4a664121p-58},
    {-0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf620p-62},
    {-0x1.4d1e24278e76ap-2, -0x1.2417218792858p-57},
    {-0x1.4135c94176601p-2, -0x1.0c97c4afa2518p-56},
    {-0x1.35410c2e18152p-2, 0x1.3cb002f96e062p-56},
    {-0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56},
    {-0x1.1d3443f4cdb3ep-2, 0x1.720d41c13519ep-57},
    {-0x1.111d262b1f677p-2, -0x1.824c20ab7aa9ap-56},
    {-0x1.04fb80e37fdaep-2, 0x1.412cdb72583ccp-63},
    {-0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57},
    {-0x1.d934fe5454311p-3, -0x1.75b92277107adp-57},
    {-0x1.c0b826a7e4f63p-3, 0x1.af1439e521935p-62},
    {-0x1.a82a025b00451p-3, 0x1.87905ffd084adp-57},
    {-0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57},
    {-0x1.76dd9de50bf31p-3, -0x1.1d5eeec501b2fp-57},
    {-0x1.5e214448b3fc6p-3, -0x1.531ff779ddac6p-57},
    {-0x1.45576b1293e5ap-3, 0x1.285a24119f7b1p-58},
    {-0x1.2c8106e8e613ap-3, -0x1.13000a89a11e0p-58},
    {-0x1.139f0cedaf577p-3, 0x1.523434d1b3cfap-57},
    {-0x1.f564e56a9730ep-4, -0x1.a2704729ae56dp-59},
    {-0x1.c3785c79ec2d5p-4, 0x1.4f39df133fb21p-61},
    {-0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60},
    {-0x1.5f6d00a9aa419p-4, 0x1.f4022d03f6c9ap-59},
    {-0x1.2d52092ce19f6p-4, 0x1.9a088a8bf6b2cp-59},
    {-0x1.f656e79f820e0p-5, 0x1.2e1ebe392bffep-61},
    {-0x1.91f65f10dd814p-5, 0x1.912bd0d569a90p-61},
    {-0x1.2d865759455cdp-5, -0x1.686f65ba93ac0p-61},
    {-0x1.92155f7a3667ep-6, 0x1.b1d63091a0130p-64},
    {-0x1.921d1fcdec784p-7, -0x1.9878ebe836d9dp-61},
};

namespace {

// The bits of 1/pi after the binary point, 32 to a word, the first bit of
// word 0 being the first bit after the point: enough for the largest
// single, whose window ends at bit 296.
constexpr uint32_t kInvPi[14] = {0x517cc1b7, 0x27220a94, 0xfe13abe8, 0xfa9a6ee0, 0x6db14acc,
                                 0x9e21c820, 0xff28b1d5, 0xef5de2b0, 0xdb92371d, 0x2126e970,
                                 0x03249775, 0x04e8c90e, 0x7f0ef58e, 0x5894d39f};

// pi/256 as Q1 + Q2 + Q3, each the double nearest the rest.
constexpr double kQ1 = 0x1.921fb54442d18p-7;
// The three parts are needed because t is a double-double. Q2 is about 2^-54 of Q1, so with Q1
// alone the low half of t would be wrong from its leading bits.
constexpr double kQ2 = 0x1.1a62633145c07p-61;
// Negative because Q1 + Q2 lies slightly above pi/256. It is about 2^-110 of Q1, so it touches
// only the last bits of t.
constexpr double kQ3 = -0x1.f1976b7ed8fbcp-117;

// Bits s .. s + 63 of 1/pi (s >= 1), the first of them the highest.
uint64_t InvPiBits(int s) {
  // Bits are counted from 1, hence s - 1. For s = 104 this gives word 3 and shift 7. The largest
  // start Reduce asks for is 104 + 128 = 232, which gives word 7 and reads up to word 9, inside
  // the 14 words.
  const int word = (s - 1) / 32, shift = (s - 1) % 32;
  // The first word is widened before the shift: shifting a 32-bit value by 32 would be undefined.
  const uint64_t two = (uint64_t{kInvPi[word]} << 32) | kInvPi[word + 1];
  // An unaligned start pushes the top `shift` bits out and takes as many from the third word. The
  // aligned case must return early, since 32 - shift would then be 32, an undefined shift of a
  // 32-bit word. InvPiBits(1) is such a case and returns words 0 and 1 as they stand.
  return shift == 0 ? two : (two << shift) | (kInvPi[word + 2] >> (32 - shift));
}

// An unevaluated sum h + l, with h carrying the leading bits and l the part that did not fit. The
// operations below expect l to be small against h and return their results in that form.
struct DD {
  double h, l;
};

// Adds two doubles and keeps the rounding error, so that h + l equals a + b exactly. It is cheaper
// than Sum but relies on the order of magnitudes, so callers pass the leading part first.
DD FastTwoSum(double a, double b) {  // |a| >= |b| or a == 0
  const double s = a + b;
  // s - a is the part of b that made it into s, and b less that is what rounding lost.
  // Algebraically this is zero, so a compiler allowed to reassociate floating point would remove
  // it and the extra precision with it.
  return {s, b - (s - a)};
}

// The exact sum for operands of any relative size. Add needs it because its two high parts may
// come in either order, and Reduce because the next limb may be larger or smaller than the running
// sum.
DD Sum(double a, double b) {
  DD r;
  TwoSum(a, b, r.h, r.l);
  return r;
}

// The product with its rounding error. Each factor is first split into two shorter halves, so that
// the partial products from which the error is worked out are exact without a fused multiply-add.
DD Prod(double a, double b) {
  double a1, a2, b1, b2;
  Split(a, a1, a2);
  Split(b, b1, b2);
  DD r;
  TwoProd(a, a1, a2, b, b1, b2, r.h, r.l);
  return r;
}

// Adds the high parts and the low parts separately, each with its error, then folds them together
// in two steps. The longer form matters when a and b have opposite signs, as in the cosine formula
// of Accurate: the high parts may then cancel, and the low parts carry much of what is left.
DD Add(DD a, DD b) {
  const DD s = Sum(a.h, b.h);
  const DD t = Sum(a.l, b.l);
  // The first pass takes in the leading part of the low sum, the second its error. Each pass
  // brings the pair back to a dominant h, which the next FastTwoSum relies on.
  const DD u = FastTwoSum(s.h, s.l + t.h);
  return FastTwoSum(u.h, u.l + t.l);
}

// Multiplies the high parts exactly and adds the two cross products in plain double. The product
// a.l * b.l is left out, being about 2^-106 of the result or less when both operands are
// normalised.
DD Mul(DD a, DD b) {
  const DD p = Prod(a.h, b.h);
  return FastTwoSum(p.h, p.l + (a.h * b.l + a.l * b.h));
}

// Exact, as only signs change. Both parts must flip, or the pair would stand for a different
// number.
DD Neg(DD a) {
  return {-a.h, -a.l};
}

// The multiple j of pi/256 nearest to |x| (j modulo 512) and t = |x| -
// j pi/256 in double-double, for a finite x other than 0. |x| = m 2^e with
// m of 24 bits; of x 256/pi = m 2^(e+8)/pi only the remainder modulo 512
// matters, so of the bits of 1/pi those that would make multiples of 512
// are skipped and the next 192 taken: the product with m, 216 bits, holds
// the remainder with its point at bit `point`, to within 2^-159.
void Reduce(float x, int32_t& j, DD& t) {
  // The bits are copied rather than read through a cast pointer, which the aliasing rules forbid.
  // The masks below never look at the sign bit, and that is how the function comes to work on |x|.
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // The value 255 would mean an infinity or a NaN. OutOfLine turns those away before calling, so
  // 254 is the largest seen here.
  const int exponent = static_cast<int>((bits >> 23) & 0xff);
  // A normal single has a leading 1 that is not stored and is put back here; a subnormal has none.
  // For x = 1 the exponent is 127 and m is 0x800000, that is 2^23.
  const uint64_t m = exponent == 0 ? (bits & 0x7fffff) : ((bits & 0x7fffff) | 0x800000);
  // The 150 is the bias 127 plus the 23 fraction bits, since m is taken as a whole number.
  // Subnormals use the same scale as exponent 1, 1 - 150 = -149. For x = 1, e is -23, and 2^23 *
  // 2^-23 gives 1 back.
  const int e = exponent == 0 ? -149 : exponent - 150;
  // Bit i of 1/pi adds m 2^(e + 8 - i) to the product, a multiple of 512 whenever i is below e.
  // Those bits cannot change j or t. With e of 1 or less there is nothing to skip and the window
  // starts at bit 1.
  const int first = e >= 1 ? e : 1;          // the first bit of 1/pi used
  // For a window starting at bit 1, 1/pi is window * 2^-192, and the scale 2^(e+8) leaves 2^-(184
  // - e). A window starting at bit e has its last bit at e + 191, so e cancels and 183 remains.
  // For x = 1 the point is 207; over all singles it runs from 183 to 333.
  const int point = e >= 1 ? 183 : 184 - e;  // the remainder is P 2^-point
  // Three adjoining runs of 64 bits, the most significant first. The length leaves plenty of
  // fraction bits even when |x| lies very close to a multiple of pi/256 and the leading ones
  // cancel.
  const uint64_t window[3] = {InvPiBits(first), InvPiBits(first + 64), InvPiBits(first + 128)};
  // P = m * window, in 32-bit limbs, the lowest first.
  uint32_t p[8] = {};
  // Long multiplication by a one-digit factor: m is below 2^24, so one pass over the six 32-bit
  // halves of the window is enough.
  uint64_t carry = 0;
  for (int k = 0; k < 6; ++k) {
    // The window is stored highest first but the limbs are made lowest first, so the index runs
    // backwards. k = 0 takes the low half of window[2], k = 1 its high half, and k = 5 the high
    // half of window[0].
    const uint64_t w = k % 2 == 0 ? window[2 - k / 2] & 0xffffffffu : window[2 - k / 2] >> 32;
    // Cannot overflow: m * w is below 2^56, and the carry, being the upper part of such a sum,
    // stays near 2^24 at most.
    const uint64_t acc = m * w + carry;
    p[k] = static_cast<uint32_t>(acc);
    carry = acc >> 32;
  }
  // The last carry holds the top 24 bits of the 216-bit product. p[7] stays zero until the
  // negation below, which works on all eight limbs.
  p[6] = static_cast<uint32_t>(carry);
  // For small |x| the point lies beyond the array, up to bit 333, so positions past 255 must read
  // as zero instead of indexing p. That is also their true value, as the product ends at bit 215.
  auto bit = [&](int i) { return i < 256 ? (p[i / 32] >> (i % 32)) & 1u : 0u; };
  uint32_t whole = 0;  // the integer part modulo 512
  // Gathers the nine bits from the point upwards, highest first; nine bits are exactly a value
  // modulo 512. For x = 1 the product is 256/pi = 81.487..., so whole becomes 81.
  for (int i = 8; i >= 0; --i) whole = (whole << 1) | bit(point + i);
  // Keep the fraction only.
  for (int k = 0; k < 8; ++k) {
    // Bit position of the limb's lowest bit. A limb lying wholly at or above the point is cleared,
    // one that straddles it is masked, and one wholly below it is kept. When the point is past bit
    // 255, as for tiny |x|, every limb is kept.
    const int low = 32 * k;
    if (low >= point) {
      p[k] = 0;
    } else if (low + 32 > point) {
      // Here point - low is between 1 and 31, so the shift is defined. A limb that ends exactly at
      // the point has low + 32 == point and falls through to neither branch, which avoids a shift
      // by 32.
      p[k] &= (1u << (point - low)) - 1;
    }
  }
  // A fraction of 1/2 or more rounds up: the remainder is then the fraction
  // less 1, of magnitude 2^point - fraction.
  const bool up = bit(point - 1) != 0;
  // Rounding to the nearest step keeps |t| within half a step, pi/512 or about 0.0061, which the
  // short series of Accurate depend on. For x = 2 the product is 162.97, so whole goes from 162 to
  // 163 and the remainder is -0.025. A point above bit 216 never gets here, because the product
  // has no bit that high.
  if (up) {
    // Negation in two's complement: every bit is inverted and 1 is added at the bottom. Working on
    // the integer limbs keeps the difference exact, where subtracting 1 from a rounded fraction
    // would lose low bits just when the fraction is close to 1.
    uint64_t c = 1;
    for (uint32_t& limb : p) {
      // The sum is formed in 64 bits so that the carry out of the limb survives in the upper half.
      // It passes on only while the limbs so far were all zero.
      const uint64_t v = uint64_t{static_cast<uint32_t>(~limb)} + c;
      limb = static_cast<uint32_t>(v);
      c = v >> 32;
    }
    // The inversion has also set the cleared bits at and above the point, so these are removed
    // once more. What stays is 2^point - fraction, at most half of 2^point.
    for (int k = 0; k < 8; ++k) {
      const int low = 32 * k;
      if (low >= point) {
        p[k] = 0;
      } else if (low + 32 > point) {
        p[k] &= (1u << (point - low)) - 1;
      }
    }
    // May bring whole to 512. For x = 6.28 the product is 511.74, which rounds up to 512 and
    // becomes step 0 with a remainder of -0.26.
    ++whole;
  }
  // The mask folds 512 back to 0, so j is always 0 to 511 and can index kTable directly. Dropping
  // full turns is harmless, as 512 steps of pi/256 are 2 pi.
  j = static_cast<int32_t>(whole & 511);
  // The fraction's limbs, each exact in a double, summed from the lowest.
  DD f = {0, 0};
  // Going from the lowest limb up lets the small parts gather before the large ones arrive. f.h
  // holds the rounded running sum, and f.l collects the error of each addition.
  for (int k = 0; k < 8; ++k) {
    // Limb k weighs 2^(32k - point). The scaling is exact: the smallest exponent is -333, far
    // inside the range of a double.
    const DD s = Sum(f.h, std::ldexp(static_cast<double>(p[k]), 32 * k - point));
    f = {s.h, f.l + s.l};
  }
  // Brings the collected errors into normal form, so that f.h is the fraction rounded to a double
  // and f.l the small rest that the product below assumes.
  f = FastTwoSum(f.h, f.l);
  // The limbs hold the magnitude of the remainder. When the step was rounded up, |x| lies below j
  // pi/256 and the remainder is negative.
  if (up) f = Neg(f);
  // t = f pi/256.
  const DD head = Prod(f.h, kQ1);
  // Only the leading product needs its error kept; the other terms are small enough for plain
  // double arithmetic. The product f.l * kQ2 is left out, being about 2^-107 of t. For x = 1 the
  // fraction 0.487 gives t of about 0.00598, which is 1 - 81 pi/256.
  t = FastTwoSum(head.h, head.l + (f.h * kQ2 + (f.l * kQ1 + f.h * kQ3)));
}

// (-1)^k / (2k + 1)! and (-1)^k / (2k)! for k = 1..7, in double-double.
constexpr DD kSinSeries[7] = {{-0x1.5555555555555p-3, -0x1.5555555555555p-57},
                              {0x1.1111111111111p-7, 0x1.1111111111111p-63},
                              {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
                              {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
                              {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
                              {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
                              {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97}};
// Seven terms are ample for |t| up to pi/512: the first one left out, t^16/16!, is below 2^-160.
// The leading coefficient is exactly -1/2, so its low part is zero.
constexpr DD kCosSeries[7] = {{-0x1p-1, 0},
                              {0x1.5555555555555p-5, 0x1.5555555555555p-59},
                              {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
                              {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
                              {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
                              {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
                              {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92}};

// sin(j pi/256 + t) and cos(j pi/256 + t) in double-double, to within a
// few units of 2^-104 of the result, rounded to double.
void Accurate(int32_t j, DD t, double& sin_out, double& cos_out) {
  // Both series run in powers of t squared, so one square serves the two of them.
  const DD u = Mul(t, t);
  // Horner's scheme starts from the highest coefficients, -1/15! for the sine and -1/14! for the
  // cosine, and works down to k = 1.
  DD ps = kSinSeries[6], pc = kCosSeries[6];
  for (int k = 5; k >= 0; --k) {
    // The coefficient is the larger operand at each step, because u is at most about 3.8e-5.
    // Errors made in the high terms are therefore scaled down again and again before they reach
    // the result.
    ps = Add(kSinSeries[k], Mul(u, ps));
    pc = Add(kCosSeries[k], Mul(u, pc));
  }
  // t itself stays outside the series and is added last. The correction is then a tiny fraction of
  // t, so the sine keeps its relative accuracy however small t is.
  const DD sin_t = Add(t, Mul(t, Mul(u, ps)));
  // The constant term 1 is likewise added last, to a correction of at most about t squared over 2,
  // or 1.9e-5.
  const DD cos_t = Add(DD{1, 0}, Mul(u, pc));
  const TableEntry& se = kTable[j & 511];
  // cos(a) = sin(a + pi/2), and pi/2 is 128 steps. The mask wraps the upper quarter: j = 400 gives
  // 528, which is entry 16.
  const TableEntry& ce = kTable[(j + 128) & 511];
  const DD s = {se.hi, se.lo}, c = {ce.hi, ce.lo};
  // sin(a + t) = sin a cos t + cos a sin t. At j = 0 the table sine is exactly zero and the cosine
  // exactly 1, so a tiny x comes out as sin t without loss.
  const DD sin_x = Add(Mul(s, cos_t), Mul(c, sin_t));
  // cos(a + t) = cos a cos t - sin a sin t. At j = 128 the table cosine is exactly zero, leaving
  // -sin t, so the result stays accurate in the neighbourhood of pi/2 as well.
  const DD cos_x = Add(Mul(c, cos_t), Neg(Mul(s, sin_t)));
  // Add has already normalised the pair, so this is the one rounding from double-double to double.
  // It happens before the sign of x is applied, which is harmless because negation is exact.
  sin_out = sin_x.h + sin_x.l;
  cos_out = cos_x.h + cos_x.l;
}

}  // namespace

}  // namespace sincos

namespace {

// Stores both results for any x and returns how they were obtained: 0 for a zero, 1 when Evaluate
// accepted the reduced argument, 2 for the double-double evaluation and 3 for an infinity or a
// NaN. Both pointers are written without a test, so neither may be null.
int OutOfLine(float x, double* sin_out, double* cos_out) {
  using namespace sincos;
  // Must come before Reduce, which would take the exponent 255 for an ordinary one. x - x is a NaN
  // for an infinity as well as for a NaN, so both outputs become NaN.
  if (!std::isfinite(x)) {
    *sin_out = *cos_out = static_cast<double>(x) - static_cast<double>(x);
    return 3;
  }
  // Reduce works for nonzero x only. Storing x itself as the sine keeps the sign of a negative
  // zero.
  if (x == 0) {
    *sin_out = x;
    *cos_out = 1;
    // The same code SinCosPath returns for the inline route, so a result of 0 there does not by
    // itself prove that the inline code answered.
    return 0;
  }
  int32_t j = 0;
  DD t;
  Reduce(x, j, t);
  // Reduce has worked on |x|. The sine is odd and the cosine even, so only the sine is multiplied
  // by this at the end.
  const double sign = x < 0 ? -1.0 : 1.0;
  // Assumes the double-double evaluation; changed only when Evaluate accepts the argument.
  int path = 2;
  // Evaluate is tried only beyond the inline limit, with the j and t that Reduce has found. At or
  // below the limit the test stops there and Accurate is used at once. If Evaluate returns false,
  // Accurate computes and stores both outputs afresh. The index j needs no mask, since Reduce
  // returns 0 to 511, but j + 128 does.
  if (std::fabs(static_cast<double>(x)) > kInlineLimit &&
      Evaluate(kTable[j].hi, kTable[j].lo, kTable[(j + 128) & 511].hi, kTable[(j + 128) & 511].lo,
               t.h, t.l, *sin_out, *cos_out))
    path = 1;
  else
    Accurate(j, t, *sin_out, *cos_out);
  *sin_out *= sign;
  return path;
}

}  // namespace

// The entry for callers that want the values alone; the path code is dropped. It does not try the
// inline code first, so a call with an argument that code could settle still takes the longer way.
void SinCosOutOfLine(float x, double* sin_out, double* cos_out) {
  OutOfLine(x, sin_out, cos_out);
}

// Tells which route an argument takes, by running the computation and discarding the values: 0 for
// inline, otherwise the code OutOfLine returns.
int SinCosPath(float x) {
  double s = 0, c = 0;
  // The inline code has to be asked first, because OutOfLine has no knowledge of whether it would
  // have succeeded and would report 1, 2 or 3 for arguments that never reach it in normal use.
  if (sincos::SinCosInline(x, s, c)) return 0;
  return OutOfLine(x, &s, &c);
}

}  // namespace spiral
